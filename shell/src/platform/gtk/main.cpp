// The process entry.
#include "platform/gtk/application.h"

int main(int argc, char** argv) {
    return tallowmere::gtk::run_application(argc, argv);
}

// The process entry: refuses to start without a display, else runs the app.
#include "platform/gtk/application.h"
#include "platform/gtk/display_check.h"

int main(int argc, char** argv) {
    if (!tallowmere::gtk::display_named()) {
        tallowmere::gtk::report_missing_display();
        return 1;
    }
    return tallowmere::gtk::run_application(argc, argv);
}

/* Times the moment a process's window becomes visible on an X display, from X events rather
 * than polling, and optionally what the window shows in its first moments, for the start-up
 * benchmark.
 *
 *   mapwatch <wm-class> [sample-ms]
 *
 * Prints "ready" once it listens, then prints the CLOCK_REALTIME time in milliseconds at which
 * a window of that WM_CLASS (instance or class part) was mapped. GTK 4 sets no _NET_WM_PID, so
 * the class names the application; the benchmark runs one application at a time. New windows
 * are learnt from the window manager's _NET_CLIENT_LIST, which it updates as it takes a window
 * on, before or while mapping it.
 *
 * With sample-ms, it first paints the desktop's background grey (#808080), so that where the
 * application has not drawn yet (its window shows what is below it) is told from black or
 * white it drew; then, from the map on, it looks at the window's pixels for that long: a grid
 * of 3 x 3 points inside the window, read at once, whenever its contents change (Damage
 * events) and every few milliseconds besides. Every change is printed as
 *
 *   frame <time-ms> <changes> <rrggbb> x 9
 *
 * where <changes> counts the Damage events after the first look, then "end".
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_WATCHED 64
#define GRID 3
#define TICK_MS 4.0

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* A window may go away while it is looked at: the reads then fail, and the next ones tell. */
static int ignore_errors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static unsigned long* get_cardinals(Display* d, Window w, Atom prop, Atom type, unsigned long* n) {
    Atom actual;
    int format;
    unsigned long after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, prop, 0, 4096, False, type, &actual, &format, n, &after, &data) !=
            Success ||
        actual != type || format != 32) {
        if (data) XFree(data);
        *n = 0;
        return NULL;
    }
    return (unsigned long*)data;
}

struct watch {
    Window windows[MAX_WATCHED];
    int count;
    int sampling;
};

static int watched(const struct watch* w, Window win) {
    for (int i = 0; i < w->count; i++)
        if (w->windows[i] == win) return 1;
    return 0;
}

/* Starts watching a window of the application; true when it is already viewable. */
static int watch_if_ours(Display* d, struct watch* w, Window win, const char* wm_class) {
    if (watched(w, win)) {
        XWindowAttributes attrs;
        return XGetWindowAttributes(d, win, &attrs) && attrs.map_state == IsViewable;
    }
    XClassHint hint = {NULL, NULL};
    if (!XGetClassHint(d, win, &hint)) return 0;
    int ours = (hint.res_name && strcmp(hint.res_name, wm_class) == 0) ||
               (hint.res_class && strcmp(hint.res_class, wm_class) == 0);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (!ours) return 0;
    XSelectInput(d, win, StructureNotifyMask);
    /* Damage from the start, so that the first drawing after the map is not missed. */
    if (w->sampling) XDamageCreate(d, win, XDamageReportNonEmpty);
    if (w->count < MAX_WATCHED) w->windows[w->count++] = win;
    XWindowAttributes attrs;
    return XGetWindowAttributes(d, win, &attrs) && attrs.map_state == IsViewable;
}

/* The colours at the grid's points, as 0xrrggbb (-1 where the window could not be read). */
static void sample(Display* d, Window win, long colours[GRID * GRID]) {
    XWindowAttributes attrs;
    for (int i = 0; i < GRID * GRID; i++) colours[i] = -1;
    if (!XGetWindowAttributes(d, win, &attrs) || attrs.map_state != IsViewable) return;
    for (int row = 0; row < GRID; row++) {
        for (int col = 0; col < GRID; col++) {
            /* Away from the middle, where a page's spinner or heading would be, and below a
             * title bar the window may draw itself. */
            int x = attrs.width * (20 + 30 * col) / 100;
            int y = attrs.height * (30 + 25 * row) / 100;
            XImage* image = XGetImage(d, win, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image) continue;
            unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            long r = (long)((pixel & attrs.visual->red_mask) * 255 / attrs.visual->red_mask);
            long g = (long)((pixel & attrs.visual->green_mask) * 255 / attrs.visual->green_mask);
            long b = (long)((pixel & attrs.visual->blue_mask) * 255 / attrs.visual->blue_mask);
            colours[row * GRID + col] = (r << 16) | (g << 8) | b;
        }
    }
}

static void look(Display* d, Window win, double sample_ms, int damage_event) {
    double start = now_ms();
    double next_tick = start;
    long last[GRID * GRID];
    long colours[GRID * GRID];
    int printed = 0;
    int last_drawn = 0;
    int draws = 0;
    int fresh = 1;
    /* What the map itself damaged is in the first look. */
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == damage_event + XDamageNotify)
            XDamageSubtract(d, ((XDamageNotifyEvent*)&ev)->damage, None, None);
    }
    for (double t = start; t < start + sample_ms; t = now_ms()) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == damage_event + XDamageNotify) {
                XDamageNotifyEvent* e = (XDamageNotifyEvent*)&ev;
                XDamageSubtract(d, e->damage, None, None);
                if (e->drawable == win) {
                    draws++;
                    fresh = 1;
                }
            }
        }
        t = now_ms();
        if (fresh || t >= next_tick) {
            sample(d, win, colours);
            int drawn = draws > 0;
            if (!printed || drawn != last_drawn || memcmp(colours, last, sizeof colours) != 0) {
                printf("frame %.3f %d", t, draws);
                for (int i = 0; i < GRID * GRID; i++) {
                    if (colours[i] < 0)
                        printf(" -");
                    else
                        printf(" %06lx", colours[i]);
                }
                printf("\n");
                fflush(stdout);
                memcpy(last, colours, sizeof colours);
                printed = 1;
                last_drawn = drawn;
            }
            fresh = 0;
            next_tick = t + TICK_MS;
        }
        double wait = next_tick - now_ms();
        struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        if (wait > 0) poll(&fd, 1, (int)(wait + 0.999));
    }
    printf("end\n");
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: mapwatch <wm-class> [sample-ms]\n");
        return 2;
    }
    double sample_ms = argc == 3 ? atof(argv[2]) : 0;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwatch: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    int damage_event = 0;
    int damage_error = 0;
    struct watch w = {{0}, 0, sample_ms > 0};
    if (w.sampling && !XDamageQueryExtension(d, &damage_event, &damage_error)) {
        fprintf(stderr, "mapwatch: the display has no Damage extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    if (w.sampling) {
        XColor grey = {
            .red = 0x8080, .green = 0x8080, .blue = 0x8080, .flags = DoRed | DoGreen | DoBlue};
        if (XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &grey)) {
            XSetWindowBackground(d, root, grey.pixel);
            XClearWindow(d, root);
        }
    }
    Atom client_list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    XSelectInput(d, root, PropertyChangeMask);
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);

    Window shown = None;
    while (shown == None) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify && ev.xmap.event == ev.xmap.window &&
            watched(&w, ev.xmap.window)) {
            shown = ev.xmap.window;
            break;
        }
        if (ev.type != PropertyNotify || ev.xproperty.atom != client_list) continue;
        unsigned long n;
        unsigned long* clients = get_cardinals(d, root, client_list, XA_WINDOW, &n);
        for (unsigned long i = 0; i < n && shown == None; i++)
            if (watch_if_ours(d, &w, clients[i], argv[1])) shown = clients[i];
        if (clients) XFree(clients);
    }
    printf("%.3f\n", now_ms());
    fflush(stdout);
    if (w.sampling) look(d, shown, sample_ms, damage_event);
    return 0;
}

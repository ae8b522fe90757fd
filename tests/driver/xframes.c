/* xframes: copies a rectangle of the X screen as often as it can for a while
 * and tells how many distinct pictures showed between the first and the last
 * one, and how many of those held pixels that are in neither: a window caught
 * blank or half-painted between two finished states. A picture made only of
 * pieces of the first and the last is one copy caught while the X server drew
 * it, not a paint of its own. Native (not under Wine): it reads the X server
 * itself, as a screenshot does.
 *
 *   xframes X Y WIDTH HEIGHT MILLISECONDS [FOLDER]
 *   prints "frames N between M foreign F"; with FOLDER, the pictures between
 *   are written there as PPM files.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static void save(const char *folder, int n, XImage *image, int width, int height) {
    char path[4096];
    snprintf(path, sizeof path, "%s/frame%03d.ppm", folder, n);
    FILE *out = fopen(path, "wb");
    if (!out) return;
    fprintf(out, "P6 %d %d 255\n", width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
            fwrite(rgb, 1, 3, out);
        }
    fclose(out);
}

int main(int argc, char **argv) {
    if (argc < 6) return 2;
    int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
    long duration = atol(argv[5]);
    const char *folder = argc > 6 ? argv[6] : NULL;
    Display *display = XOpenDisplay(NULL);
    if (!display || width <= 0 || height <= 0) return 2;
    Window root = DefaultRootWindow(display);
    int capacity = 4096, count = 0;
    XImage **frames = calloc(capacity, sizeof *frames);
    long start = now_ms();
    while (now_ms() - start < duration && count < capacity) {
        XImage *image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
        if (!image) return 2;
        /* Keep only the changes: a copy equal to the previous one is dropped. */
        if (count > 0 && memcmp(image->data, frames[count - 1]->data, (size_t)image->bytes_per_line * height) == 0) {
            XDestroyImage(image);
            continue;
        }
        frames[count++] = image;
    }
    /* frames now holds each distinct picture once, in order: the first and the
     * last are the states before and after. */
    int between = count > 2 ? count - 2 : 0, foreign = 0;
    long foreignPixels = 0;
    for (int i = 1; i + 1 < count; ++i) {
        XImage *first = frames[0], *last = frames[count - 1], *frame = frames[i];
        long own = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                unsigned long p = XGetPixel(frame, px, py);
                if (p != XGetPixel(first, px, py) && p != XGetPixel(last, px, py)) ++own;
            }
        if (own > foreignPixels) foreignPixels = own;
        foreign += own > 0;
        if (folder) save(folder, i, frame, width, height);
    }
    printf("frames %d between %d foreign %d pixels %ld\n", count, between, foreign, foreignPixels);
    return 0;
}

/* The pixels of kwin's active window for the kwin end-to-end test, through kwin's
 * screenshot service on the session bus (org.kde.KWin.ScreenShot2; kwin lets any
 * client use it when started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1):
 *   sxtest_kwin_shot FILE
 * writes the window's surface without kwin's decoration as a PPM in device pixels, and
 * prints the window's place with kwin's decoration, as kwin tells it (getWindowInfo):
 * "X Y W H", logical pixels of the desktop.  (kwin's picture of the whole screen is no
 * help for the place: a window at a fractional device position is resampled there.)
 *   sxtest_kwin_shot --screen FILE
 * writes the whole screen as kwin composes it (device pixels), panels and all. */
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct picture {
	uint32_t width, height;
	uint32_t *pixels; /* 0xAARRGGBB, rows packed */
};

static uint32_t lookup(GVariant *map, const char *key)
{
	uint32_t value = 0;
	g_variant_lookup(map, key, "u", &value);
	return value;
}

static double lookup_double(GVariant *map, const char *key)
{
	double value = 0;
	g_variant_lookup(map, key, "d", &value);
	return value;
}

/* One capture: `method` with the options, its answer read from a pipe whole. */
static int capture(GDBusConnection *bus, const char *method, gboolean decoration, struct picture *out, char **window)
{
	GError *error = NULL;
	int fds[2];
	GUnixFDList *list;
	GVariantBuilder options;
	GVariant *reply, *map;
	uint32_t stride, format;
	size_t size, got = 0;
	uint8_t *bytes;
	if (pipe(fds) != 0)
		return -1;
	list = g_unix_fd_list_new_from_array(&fds[1], 1); /* takes the writing end */
	g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
	g_variant_builder_add(&options, "{sv}", "include-decoration", g_variant_new_boolean(decoration));
	g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
	reply = g_dbus_connection_call_with_unix_fd_list_sync(
		bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", method,
		g_variant_new("(a{sv}h)", &options, 0), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, list, NULL,
		NULL, &error);
	g_object_unref(list);
	if (!reply) {
		fprintf(stderr, "sxtest_kwin_shot: %s: %s\n", method, error->message);
		close(fds[0]);
		return -1;
	}
	map = g_variant_get_child_value(reply, 0);
	out->width = lookup(map, "width");
	out->height = lookup(map, "height");
	stride = lookup(map, "stride");
	format = lookup(map, "format");
	if (window && !g_variant_lookup(map, "windowId", "s", window))
		*window = NULL;
	g_variant_unref(map);
	g_variant_unref(reply);
	/* QImage's 32-bit formats: RGB32, ARGB32, ARGB32 premultiplied (opaque here, so alike). */
	if (format < 4 || format > 6 || stride < out->width * 4) {
		fprintf(stderr, "sxtest_kwin_shot: %s: image format %u, stride %u not handled\n", method, format, stride);
		close(fds[0]);
		return -1;
	}
	size = (size_t)stride * out->height;
	bytes = malloc(size);
	out->pixels = malloc((size_t)out->width * out->height * 4);
	while (bytes && got < size) {
		ssize_t n = read(fds[0], bytes + got, size - got);
		if (n <= 0)
			break;
		got += (size_t)n;
	}
	close(fds[0]);
	if (!bytes || !out->pixels || got < size) {
		fprintf(stderr, "sxtest_kwin_shot: %s: %zu of %zu bytes\n", method, got, size);
		free(bytes);
		return -1;
	}
	for (uint32_t y = 0; y < out->height; ++y)
		memcpy(out->pixels + (size_t)y * out->width, bytes + (size_t)y * stride, (size_t)out->width * 4);
	free(bytes);
	return 0;
}

static int write_ppm(const struct picture *picture, const char *path)
{
	FILE *f = fopen(path, "wb");
	if (!f)
		return -1;
	fprintf(f, "P6\n%u %u\n255\n", picture->width, picture->height);
	for (size_t i = 0; i < (size_t)picture->width * picture->height; ++i) {
		const uint32_t p = picture->pixels[i];
		fputc((int)((p >> 16) & 0xff), f);
		fputc((int)((p >> 8) & 0xff), f);
		fputc((int)(p & 0xff), f);
	}
	return fclose(f) == 0 ? 0 : -1;
}

int main(int argc, char **argv)
{
	GError *error = NULL;
	GDBusConnection *bus;
	struct picture window = {0};
	char *id = NULL;
	GVariant *reply, *info;
	const int screen = argc == 3 && strcmp(argv[1], "--screen") == 0;
	if (argc != 2 && !screen) {
		fprintf(stderr, "usage: sxtest_kwin_shot [--screen] FILE\n");
		return 2;
	}
	bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
	if (!bus) {
		fprintf(stderr, "sxtest_kwin_shot: no session bus: %s\n", error->message);
		return 1;
	}
	if (screen) {
		struct picture all = {0};
		const int failed = capture(bus, "CaptureActiveScreen", FALSE, &all, NULL) != 0 || write_ppm(&all, argv[2]) != 0;
		free(all.pixels);
		g_object_unref(bus);
		return failed;
	}
	if (capture(bus, "CaptureActiveWindow", FALSE, &window, &id) != 0 || write_ppm(&window, argv[1]) != 0)
		return 1;
	if (!id) {
		fprintf(stderr, "sxtest_kwin_shot: kwin named no window\n");
		return 1;
	}
	reply = g_dbus_connection_call_sync(bus, "org.kde.KWin", "/KWin", "org.kde.KWin", "getWindowInfo",
					    g_variant_new("(s)", id), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
					    5000, NULL, &error);
	if (!reply) {
		fprintf(stderr, "sxtest_kwin_shot: getWindowInfo: %s\n", error->message);
		return 1;
	}
	info = g_variant_get_child_value(reply, 0);
	printf("%g %g %g %g\n", lookup_double(info, "x"), lookup_double(info, "y"), lookup_double(info, "width"),
	       lookup_double(info, "height"));
	g_variant_unref(info);
	g_variant_unref(reply);
	g_free(id);
	free(window.pixels);
	g_object_unref(bus);
	return 0;
}

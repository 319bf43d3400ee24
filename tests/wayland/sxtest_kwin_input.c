/* A person's pointer and keyboard on kwin's virtual desktop for the kwin end-to-end
 * test, through kwin's fake input (org_kde_kwin_fake_input; kwin offers it to any client
 * when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1).  One command a line on stdin:
 *   move X Y          pointer to (X, Y) of the desktop, logical coordinates
 *   button CODE 0|1   evdev button code (272 left), released or pressed
 *   key CODE 0|1      evdev key code, released or pressed
 * Each is done when the next is read (a round trip after each). */
#include <stdio.h>
#include <string.h>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
	(void)data;
	if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
		fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
	(void)data;
	(void)registry;
	(void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(void)
{
	struct wl_display *display = wl_display_connect(NULL);
	char line[256];
	if (!display) {
		fprintf(stderr, "sxtest_kwin_input: no compositor\n");
		return 1;
	}
	wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
	wl_display_roundtrip(display);
	if (!fake) {
		fprintf(stderr, "sxtest_kwin_input: the compositor offers no fake input (version 4)\n");
		return 1;
	}
	org_kde_kwin_fake_input_authenticate(fake, "sxtest", "end-to-end test");
	while (fgets(line, sizeof line, stdin)) {
		double a = 0, b = 0;
		if (sscanf(line, "move %lf %lf", &a, &b) == 2)
			org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(a), wl_fixed_from_double(b));
		else if (sscanf(line, "button %lf %lf", &a, &b) == 2)
			org_kde_kwin_fake_input_button(fake, (uint32_t)a,
						       b != 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
		else if (sscanf(line, "key %lf %lf", &a, &b) == 2)
			org_kde_kwin_fake_input_keyboard_key(fake, (uint32_t)a, b != 0 ? 1 : 0);
		else
			fprintf(stderr, "sxtest_kwin_input: unknown command: %s", line);
		if (wl_display_roundtrip(display) < 0) {
			fprintf(stderr, "sxtest_kwin_input: the compositor went away\n");
			return 1;
		}
	}
	wl_display_disconnect(display);
	return 0;
}

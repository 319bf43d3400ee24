/* An input method for the Wayland end-to-end tests, started by weston ([input-method]
 * path) or by kwin (--inputmethod PATH; kwin places the panel at the cursor rectangle's
 * bottom left corner and moves it with the caret).  It shows a small panel that weston places at the caret of the text input it
 * serves (an overlay panel: at the cursor rectangle's bottom right corner, as weston has it
 * when the panel commits, so it commits again at each state the text input commits), and does what
 * the test asks, one command a line on the FIFO named by SX_IM_FIFO:
 *   commit TEXT    commits TEXT (UTF-8, to the end of the line) to the active text input
 *   preedit TEXT   composes TEXT, the caret at its end */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include "input-method-unstable-v1-client-protocol.h"

enum { kPanel = 8 };

struct im {
	struct wl_compositor *compositor;
	struct wl_shm *shm;
	struct zwp_input_method_v1 *method;
	struct zwp_input_panel_v1 *panel;
	struct zwp_input_method_context_v1 *context;
	struct wl_surface *surface; /* the panel's */
	uint32_t serial;
};

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
		      uint32_t version)
{
	struct im *im = data;
	(void)version;
	if (strcmp(interface, wl_compositor_interface.name) == 0)
		im->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
	else if (strcmp(interface, wl_shm_interface.name) == 0)
		im->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
	else if (strcmp(interface, zwp_input_method_v1_interface.name) == 0)
		im->method = wl_registry_bind(registry, name, &zwp_input_method_v1_interface, 1);
	else if (strcmp(interface, zwp_input_panel_v1_interface.name) == 0)
		im->panel = wl_registry_bind(registry, name, &zwp_input_panel_v1_interface, 1);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
	(void)data;
	(void)registry;
	(void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_surrounding_text(void *data, struct zwp_input_method_context_v1 *c, const char *text, uint32_t cursor,
				uint32_t anchor)
{
	(void)data, (void)c, (void)text, (void)cursor, (void)anchor;
}
static void on_reset(void *data, struct zwp_input_method_context_v1 *c) { (void)data, (void)c; }
static void on_content_type(void *data, struct zwp_input_method_context_v1 *c, uint32_t hint, uint32_t purpose)
{
	(void)data, (void)c, (void)hint, (void)purpose;
}
static void on_invoke_action(void *data, struct zwp_input_method_context_v1 *c, uint32_t button, uint32_t index)
{
	(void)data, (void)c, (void)button, (void)index;
}
static void on_commit_state(void *data, struct zwp_input_method_context_v1 *c, uint32_t serial)
{
	struct im *im = data;
	(void)c;
	im->serial = serial;
	if (im->surface)
		wl_surface_commit(im->surface);
}
static void on_preferred_language(void *data, struct zwp_input_method_context_v1 *c, const char *language)
{
	(void)data, (void)c, (void)language;
}

static const struct zwp_input_method_context_v1_listener context_listener = {
	on_surrounding_text, on_reset, on_content_type, on_invoke_action, on_commit_state, on_preferred_language,
};

static void on_activate(void *data, struct zwp_input_method_v1 *method, struct zwp_input_method_context_v1 *context)
{
	struct im *im = data;
	(void)method;
	if (im->context)
		zwp_input_method_context_v1_destroy(im->context);
	im->context = context;
	im->serial = 0;
	zwp_input_method_context_v1_add_listener(context, &context_listener, im);
}

static void on_deactivate(void *data, struct zwp_input_method_v1 *method, struct zwp_input_method_context_v1 *context)
{
	struct im *im = data;
	(void)method;
	if (context == im->context)
		im->context = NULL;
	zwp_input_method_context_v1_destroy(context);
}

static const struct zwp_input_method_v1_listener method_listener = {on_activate, on_deactivate};

static void show_panel(struct im *im)
{
	const int stride = kPanel * 4, size = stride * kPanel;
	int fd = memfd_create("sxtest-panel", MFD_CLOEXEC);
	uint32_t *pixels;
	struct wl_shm_pool *pool;
	struct wl_buffer *buffer;
	struct wl_surface *surface;
	struct zwp_input_panel_surface_v1 *panel;
	if (fd < 0 || ftruncate(fd, size) != 0)
		exit(1);
	pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (pixels == MAP_FAILED)
		exit(1);
	for (int i = 0; i < kPanel * kPanel; ++i)
		pixels[i] = 0xffff00ffu; /* magenta, which nothing else shows */
	pool = wl_shm_create_pool(im->shm, fd, size);
	buffer = wl_shm_pool_create_buffer(pool, 0, kPanel, kPanel, stride, WL_SHM_FORMAT_ARGB8888);
	surface = im->surface = wl_compositor_create_surface(im->compositor);
	panel = zwp_input_panel_v1_get_input_panel_surface(im->panel, surface);
	zwp_input_panel_surface_v1_set_overlay_panel(panel);
	wl_surface_attach(surface, buffer, 0, 0);
	wl_surface_damage(surface, 0, 0, kPanel, kPanel);
	wl_surface_commit(surface);
}

static void run(struct im *im, char *line)
{
	if (!im->context)
		return;
	if (strncmp(line, "commit ", 7) == 0) {
		zwp_input_method_context_v1_commit_string(im->context, im->serial, line + 7);
	} else if (strncmp(line, "preedit ", 8) == 0) {
		zwp_input_method_context_v1_preedit_cursor(im->context, (int32_t)strlen(line + 8));
		zwp_input_method_context_v1_preedit_string(im->context, im->serial, line + 8, line + 8);
	}
}

int main(void)
{
	struct im im = {0};
	struct wl_display *display = wl_display_connect(NULL);
	const char *path = getenv("SX_IM_FIFO");
	char line[4096];
	size_t used = 0;
	int fifo;
	if (!display || !path)
		return 1;
	fifo = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (fifo < 0)
		return 1;
	wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &im);
	wl_display_roundtrip(display);
	if (!im.compositor || !im.shm || !im.method || !im.panel)
		return 1;
	zwp_input_method_v1_add_listener(im.method, &method_listener, &im);
	show_panel(&im);
	for (;;) {
		struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {fifo, POLLIN, 0}};
		ssize_t n;
		char *start, *end;
		if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0)
			return 0;
		if (poll(fds, 2, -1) < 0 && errno != EINTR)
			return 1;
		if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) < 0)
			return 0;
		if (!(fds[1].revents & POLLIN))
			continue;
		n = read(fifo, line + used, sizeof line - 1 - used);
		if (n <= 0)
			continue;
		used += (size_t)n;
		line[used] = '\0';
		start = line;
		while ((end = strchr(start, '\n'))) {
			*end = '\0';
			run(&im, start);
			start = end + 1;
		}
		used = strlen(start);
		memmove(line, start, used);
		if (used == sizeof line - 1)
			used = 0;
	}
}

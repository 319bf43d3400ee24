/* A weston module for the Wayland end-to-end tests: the headless backend has no input
 * device, so this adds a seat with a pointer and a keyboard fed from a FIFO, and answers
 * what a test needs to know of the screen.  One command a line on the FIFO named by
 * SX_WESTON_FIFO:
 *   move X Y          pointer to (X, Y) of the desktop, logical coordinates
 *   button CODE 0|1   evdev button code (272 left, 273 right), released or pressed
 *   wheel N           N notches, positive toward the user (down)
 *   key CODE 0|1      evdev key code, released or pressed
 *   size W H TITLE    asks the window titled TITLE to take the size W x H, as a shell
 *                     does (0 0: its own choice)
 *   list FILE         one line a mapped view, top first: "X Y W H BW BH TITLE": place and
 *                     size on the desktop (logical), size of its buffer (device pixels),
 *                     title ("-" if none)
 *   shot FILE         the output's pixels as a PPM, in device pixels
 *   refocus           takes the keyboard from the window that has it and gives it back
 *   cursor FILE       the pointer's picture as the client set it: "HX HY W H", its
 *                     hotspot (logical) and its buffer's size (device pixels), or "none"
 *   pixels TITLE FILE the buffer of the window titled TITLE as a PPM, in its own pixels
 *   decoration MODE   server or client: what the compositor configures each window's
 *                     decoration to from now on, told to the windows at once
 *   scale N           the preferred scale of every surface, in 120ths (180 = 1.5)
 *   commits FILE      one line a titled window: "N TITLE", the commits of its surface so
 *                     far (what a client sends as one frame)
 * Where SX_WESTON_DECORATION is server or client, the compositor offers the windows
 * their decorations (zxdg_decoration_manager_v1) and configures them so, whatever a
 * window asks for (weston draws none: a server-side window shows without a frame); where
 * SX_WESTON_SCALE is a number of 120ths, it offers wp_fractional_scale_manager_v1 and
 * prefers that scale for every surface.
 * Answers are written to FILE.part and renamed, so a file that exists is complete. */
#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <pixman.h>
#include <wayland-server.h>

#include "fractional-scale-v1-server-protocol.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"

/* What libweston exports for its backends, not declared in its public headers. */
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
		   enum wl_pointer_button_state state);
void notify_axis(struct weston_seat *seat, const struct timespec *time, struct weston_pointer_axis_event *event);
void notify_axis_source(struct weston_seat *seat, uint32_t source);
void notify_pointer_frame(struct weston_seat *seat);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void weston_seat_release(struct weston_seat *seat);

struct sxtest {
	struct weston_compositor *compositor;
	struct weston_seat seat;
	int fd;
	struct wl_event_source *source;
	struct wl_listener destroy;
	struct wl_listener surface_created;
	struct wl_list counted; /* struct counted::link */
	char line[4096];
	size_t used;
	/* The decorations and fractional scales handed out: their resources' links. */
	struct wl_list decorations;
	struct wl_list scales;
	uint32_t decoration_mode;
	uint32_t scale120;
	bool resizing; /* told with each switch of decorations, so that weston configures */
};

static FILE *open_answer(const char *path, char *part, size_t size);
static void close_answer(FILE *f, const char *part, const char *path);

/* The commits of one surface, for as long as it lives. */
struct counted {
	struct weston_surface *surface;
	unsigned long commits;
	struct wl_listener commit;
	struct wl_listener gone;
	struct wl_list link;
};

static void on_commit(struct wl_listener *listener, void *data)
{
	struct counted *c = wl_container_of(listener, c, commit);
	(void)data;
	++c->commits;
}

static void forget(struct counted *c)
{
	wl_list_remove(&c->commit.link);
	wl_list_remove(&c->gone.link);
	wl_list_remove(&c->link);
	free(c);
}

static void on_surface_gone(struct wl_listener *listener, void *data)
{
	struct counted *c = wl_container_of(listener, c, gone);
	(void)data;
	forget(c);
}

static void on_surface_created(struct wl_listener *listener, void *data)
{
	struct sxtest *t = wl_container_of(listener, t, surface_created);
	struct weston_surface *surface = data;
	struct counted *c = calloc(1, sizeof *c);
	if (!c)
		return;
	c->surface = surface;
	c->commit.notify = on_commit;
	wl_signal_add(&surface->commit_signal, &c->commit);
	c->gone.notify = on_surface_gone;
	wl_signal_add(&surface->destroy_signal, &c->gone);
	wl_list_insert(&t->counted, &c->link);
}

static void tell_commits(struct sxtest *t, const char *path)
{
	char part[4200];
	FILE *f = open_answer(path, part, sizeof part);
	struct counted *c;
	if (!f)
		return;
	wl_list_for_each(c, &t->counted, link) {
		struct weston_desktop_surface *desktop = weston_surface_get_desktop_surface(c->surface);
		const char *title = desktop ? weston_desktop_surface_get_title(desktop) : NULL;
		if (title && *title)
			fprintf(f, "%lu %s\n", c->commits, title);
	}
	close_answer(f, part, path);
}

static FILE *open_answer(const char *path, char *part, size_t size)
{
	snprintf(part, size, "%s.part", path);
	return fopen(part, "wb");
}

static void close_answer(FILE *f, const char *part, const char *path)
{
	if (fclose(f) == 0)
		rename(part, path);
}

static void list_views(struct sxtest *t, const char *path)
{
	char part[4200];
	FILE *f = open_answer(path, part, sizeof part);
	struct weston_view *view;
	if (!f)
		return;
	wl_list_for_each(view, &t->compositor->view_list, link) {
		struct weston_desktop_surface *desktop;
		const char *title = NULL;
		float x = 0, y = 0;
		int bw = 0, bh = 0;
		/* The pointer's picture is no window. */
		if (!weston_view_is_mapped(view) ||
		    (view->surface->role_name && strcmp(view->surface->role_name, "wl_pointer-cursor") == 0))
			continue;
		desktop = weston_surface_get_desktop_surface(view->surface);
		if (desktop)
			title = weston_desktop_surface_get_title(desktop);
		weston_view_to_global_float(view, 0, 0, &x, &y);
		weston_surface_get_content_size(view->surface, &bw, &bh);
		fprintf(f, "%d %d %d %d %d %d %s\n", (int)x, (int)y, view->surface->width, view->surface->height,
			bw, bh, title && *title ? title : "-");
	}
	close_answer(f, part, path);
}

static void ask_size(struct sxtest *t, int width, int height, const char *title)
{
	struct weston_view *view;
	wl_list_for_each(view, &t->compositor->view_list, link) {
		struct weston_desktop_surface *desktop = weston_surface_get_desktop_surface(view->surface);
		const char *name = desktop ? weston_desktop_surface_get_title(desktop) : NULL;
		if (name && strcmp(name, title) == 0) {
			weston_desktop_surface_set_size(desktop, width, height);
			return;
		}
	}
	weston_log("sxtest: no window titled %s\n", title);
}

static void shoot(struct sxtest *t, const char *path)
{
	struct weston_output *output;
	char part[4200];
	FILE *f;
	uint8_t *pixels;
	int width, height;
	if (wl_list_empty(&t->compositor->output_list))
		return;
	output = wl_container_of(t->compositor->output_list.next, output, link);
	width = output->current_mode->width;
	height = output->current_mode->height;
	pixels = malloc((size_t)width * (size_t)height * 4);
	if (!pixels)
		return;
	if (t->compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, pixels, 0, 0, (uint32_t)width,
						 (uint32_t)height) == 0 &&
	    (f = open_answer(path, part, sizeof part))) {
		/* The renderer's rows may come bottom first (GL); pixman's come top first. */
		fprintf(f, "P6\n%d %d\n255\n", width, height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x) {
				uint32_t p;
				memcpy(&p, pixels + ((size_t)y * (size_t)width + (size_t)x) * 4, 4);
				fputc((int)((p >> 16) & 0xff), f);
				fputc((int)((p >> 8) & 0xff), f);
				fputc((int)(p & 0xff), f);
			}
		close_answer(f, part, path);
	}
	free(pixels);
}

static void tell_cursor(struct sxtest *t, const char *path)
{
	char part[4200];
	FILE *f = open_answer(path, part, sizeof part);
	struct weston_pointer *pointer = weston_seat_get_pointer(&t->seat);
	int bw = 0, bh = 0;
	if (!f)
		return;
	if (pointer && pointer->sprite && weston_surface_is_mapped(pointer->sprite->surface)) {
		weston_surface_get_content_size(pointer->sprite->surface, &bw, &bh);
		fprintf(f, "%d %d %d %d\n", pointer->hotspot_x, pointer->hotspot_y, bw, bh);
	} else {
		fprintf(f, "none\n");
	}
	close_answer(f, part, path);
}

static void refocus(struct sxtest *t)
{
	struct weston_keyboard *keyboard = weston_seat_get_keyboard(&t->seat);
	struct weston_surface *focus = keyboard ? keyboard->focus : NULL;
	if (!focus)
		return;
	weston_keyboard_set_focus(keyboard, NULL);
	weston_keyboard_set_focus(keyboard, focus);
}

static void destroy_request(struct wl_client *client, struct wl_resource *resource)
{
	(void)client;
	wl_resource_destroy(resource);
}

static void unlink_resource(struct wl_resource *resource)
{
	wl_list_remove(wl_resource_get_link(resource));
}

static void decoration_set_mode(struct wl_client *client, struct wl_resource *resource, uint32_t mode)
{
	struct sxtest *t = wl_resource_get_user_data(resource);
	(void)client;
	(void)mode; /* this compositor decides */
	zxdg_toplevel_decoration_v1_send_configure(resource, t->decoration_mode);
}

static void decoration_unset_mode(struct wl_client *client, struct wl_resource *resource)
{
	decoration_set_mode(client, resource, 0);
}

static const struct zxdg_toplevel_decoration_v1_interface decoration_implementation = {
	.destroy = destroy_request,
	.set_mode = decoration_set_mode,
	.unset_mode = decoration_unset_mode,
};

static void get_toplevel_decoration(struct wl_client *client, struct wl_resource *manager, uint32_t id,
				    struct wl_resource *toplevel)
{
	struct sxtest *t = wl_resource_get_user_data(manager);
	struct wl_resource *resource =
		wl_resource_create(client, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(manager), id);
	(void)toplevel;
	if (!resource) {
		wl_client_post_no_memory(client);
		return;
	}
	wl_resource_set_implementation(resource, &decoration_implementation, t, unlink_resource);
	wl_list_insert(&t->decorations, wl_resource_get_link(resource));
}

static const struct zxdg_decoration_manager_v1_interface decoration_manager_implementation = {
	.destroy = destroy_request,
	.get_toplevel_decoration = get_toplevel_decoration,
};

static void bind_decoration_manager(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
	struct wl_resource *resource = wl_resource_create(client, &zxdg_decoration_manager_v1_interface, (int)version, id);
	if (!resource) {
		wl_client_post_no_memory(client);
		return;
	}
	wl_resource_set_implementation(resource, &decoration_manager_implementation, data, NULL);
}

static const struct wp_fractional_scale_v1_interface scale_implementation = {
	.destroy = destroy_request,
};

static void get_fractional_scale(struct wl_client *client, struct wl_resource *manager, uint32_t id,
				 struct wl_resource *surface)
{
	struct sxtest *t = wl_resource_get_user_data(manager);
	struct wl_resource *resource =
		wl_resource_create(client, &wp_fractional_scale_v1_interface, wl_resource_get_version(manager), id);
	(void)surface;
	if (!resource) {
		wl_client_post_no_memory(client);
		return;
	}
	wl_resource_set_implementation(resource, &scale_implementation, t, unlink_resource);
	wl_list_insert(&t->scales, wl_resource_get_link(resource));
	wp_fractional_scale_v1_send_preferred_scale(resource, t->scale120);
}

static const struct wp_fractional_scale_manager_v1_interface scale_manager_implementation = {
	.destroy = destroy_request,
	.get_fractional_scale = get_fractional_scale,
};

static void bind_scale_manager(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
	struct wl_resource *resource = wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, (int)version, id);
	if (!resource) {
		wl_client_post_no_memory(client);
		return;
	}
	wl_resource_set_implementation(resource, &scale_manager_implementation, data, NULL);
}

/* A decoration's configure takes effect with the window's next configure, which weston
 * sends only for a change of its own state: the resizing state, which the windows do not
 * look at, changes with each switch. */
static void switch_decorations(struct sxtest *t, uint32_t mode)
{
	struct wl_resource *resource;
	struct weston_view *view;
	t->decoration_mode = mode;
	t->resizing = !t->resizing;
	wl_resource_for_each(resource, &t->decorations)
		zxdg_toplevel_decoration_v1_send_configure(resource, mode);
	wl_list_for_each(view, &t->compositor->view_list, link) {
		struct weston_desktop_surface *desktop = weston_surface_get_desktop_surface(view->surface);
		const char *title = desktop ? weston_desktop_surface_get_title(desktop) : NULL;
		if (title && *title)
			weston_desktop_surface_set_resizing(desktop, t->resizing);
	}
}

static void prefer_scale(struct sxtest *t, uint32_t scale120)
{
	struct wl_resource *resource;
	t->scale120 = scale120;
	wl_resource_for_each(resource, &t->scales)
		wp_fractional_scale_v1_send_preferred_scale(resource, scale120);
}

static void dump_surface(struct sxtest *t, const char *title, const char *path)
{
	struct weston_view *view;
	wl_list_for_each(view, &t->compositor->view_list, link) {
		struct weston_desktop_surface *desktop = weston_surface_get_desktop_surface(view->surface);
		const char *name = desktop ? weston_desktop_surface_get_title(desktop) : NULL;
		char part[4200];
		FILE *f;
		uint8_t *pixels;
		int width = 0, height = 0;
		size_t size;
		if (!name || strcmp(name, title) != 0)
			continue;
		weston_surface_get_content_size(view->surface, &width, &height);
		size = (size_t)width * (size_t)height * 4;
		if (size == 0 || !(pixels = malloc(size)))
			return;
		if (weston_surface_copy_content(view->surface, pixels, size, 0, 0, width, height) == 0 &&
		    (f = open_answer(path, part, sizeof part))) {
			fprintf(f, "P6\n%d %d\n255\n", width, height);
			/* The copy is R, G, B, A in memory, whatever the buffer's format. */
			for (size_t i = 0; i < (size_t)width * (size_t)height; ++i)
				fwrite(pixels + i * 4, 1, 3, f);
			close_answer(f, part, path);
		}
		free(pixels);
		return;
	}
	weston_log("sxtest: no window titled %s\n", title);
}

static void run(struct sxtest *t, char *line)
{
	struct timespec now;
	char word[16] = "", arg[4096] = "", word2[4096] = "";
	double a = 0, b = 0;
	weston_compositor_get_time(&now);
	if (sscanf(line, "%15s", word) != 1)
		return;
	if (strcmp(word, "move") == 0 && sscanf(line, "%*s %lf %lf", &a, &b) == 2) {
		notify_motion_absolute(&t->seat, &now, a, b);
		notify_pointer_frame(&t->seat);
	} else if (strcmp(word, "button") == 0 && sscanf(line, "%*s %lf %lf", &a, &b) == 2) {
		notify_button(&t->seat, &now, (int32_t)a,
			      b != 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
		notify_pointer_frame(&t->seat);
	} else if (strcmp(word, "wheel") == 0 && sscanf(line, "%*s %lf", &a) == 1) {
		struct weston_pointer_axis_event event = {
			.axis = WL_POINTER_AXIS_VERTICAL_SCROLL,
			.value = a * 10.0,
			.has_discrete = true,
			.discrete = (int32_t)a,
		};
		notify_axis_source(&t->seat, WL_POINTER_AXIS_SOURCE_WHEEL);
		notify_axis(&t->seat, &now, &event);
		notify_pointer_frame(&t->seat);
	} else if (strcmp(word, "key") == 0 && sscanf(line, "%*s %lf %lf", &a, &b) == 2) {
		notify_key(&t->seat, &now, (uint32_t)a,
			   b != 0 ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
			   STATE_UPDATE_AUTOMATIC);
	} else if (strcmp(word, "size") == 0 && sscanf(line, "%*s %lf %lf %4095[^\n]", &a, &b, arg) == 3) {
		ask_size(t, (int)a, (int)b, arg);
	} else if (strcmp(word, "list") == 0 && sscanf(line, "%*s %4095s", arg) == 1) {
		list_views(t, arg);
	} else if (strcmp(word, "shot") == 0 && sscanf(line, "%*s %4095s", arg) == 1) {
		shoot(t, arg);
	} else if (strcmp(word, "refocus") == 0) {
		refocus(t);
	} else if (strcmp(word, "cursor") == 0 && sscanf(line, "%*s %4095s", arg) == 1) {
		tell_cursor(t, arg);
	} else if (strcmp(word, "pixels") == 0 && sscanf(line, "%*s %4095s %4095s", arg, word2) == 2) {
		dump_surface(t, arg, word2);
	} else if (strcmp(word, "decoration") == 0 && sscanf(line, "%*s %4095s", arg) == 1) {
		switch_decorations(t, strcmp(arg, "server") == 0 ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
								: ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
	} else if (strcmp(word, "scale") == 0 && sscanf(line, "%*s %lf", &a) == 1 && a >= 1) {
		prefer_scale(t, (uint32_t)a);
	} else if (strcmp(word, "commits") == 0 && sscanf(line, "%*s %4095s", arg) == 1) {
		tell_commits(t, arg);
	} else {
		weston_log("sxtest: unknown command: %s\n", line);
	}
}

static int on_readable(int fd, uint32_t mask, void *data)
{
	struct sxtest *t = data;
	(void)mask;
	for (;;) {
		ssize_t n = read(fd, t->line + t->used, sizeof t->line - 1 - t->used);
		char *start, *end;
		if (n <= 0)
			return 0;
		t->used += (size_t)n;
		t->line[t->used] = '\0';
		start = t->line;
		while ((end = strchr(start, '\n'))) {
			*end = '\0';
			run(t, start);
			start = end + 1;
		}
		t->used = strlen(start);
		memmove(t->line, start, t->used);
		if (t->used == sizeof t->line - 1)
			t->used = 0; /* a line longer than any command: dropped */
	}
}

static void on_destroy(struct wl_listener *listener, void *data)
{
	struct sxtest *t = wl_container_of(listener, t, destroy);
	struct counted *c, *next;
	(void)data;
	wl_event_source_remove(t->source);
	close(t->fd);
	wl_list_remove(&t->surface_created.link);
	wl_list_for_each_safe(c, next, &t->counted, link)
		forget(c);
	weston_seat_release(&t->seat);
	free(t);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	const char *path = getenv("SX_WESTON_FIFO");
	const char *decoration, *scale;
	struct sxtest *t;
	(void)argc;
	(void)argv;
	if (!path || !*path) {
		weston_log("sxtest: SX_WESTON_FIFO is not set\n");
		return -1;
	}
	t = calloc(1, sizeof *t);
	if (!t)
		return -1;
	t->compositor = compositor;
	/* Read and write: the FIFO then never reads as ended when a writer closes it. */
	t->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (t->fd < 0) {
		weston_log("sxtest: cannot open %s: %s\n", path, strerror(errno));
		free(t);
		return -1;
	}
	wl_list_init(&t->decorations);
	wl_list_init(&t->scales);
	decoration = getenv("SX_WESTON_DECORATION");
	if (decoration && (strcmp(decoration, "server") == 0 || strcmp(decoration, "client") == 0)) {
		t->decoration_mode = strcmp(decoration, "server") == 0 ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
								       : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
		wl_global_create(compositor->wl_display, &zxdg_decoration_manager_v1_interface, 1, t,
				 bind_decoration_manager);
	}
	scale = getenv("SX_WESTON_SCALE");
	if (scale && atoi(scale) >= 120) {
		t->scale120 = (uint32_t)atoi(scale);
		wl_global_create(compositor->wl_display, &wp_fractional_scale_manager_v1_interface, 1, t,
				 bind_scale_manager);
	}
	weston_seat_init(&t->seat, compositor, "sxtest");
	weston_seat_init_pointer(&t->seat);
	weston_seat_init_keyboard(&t->seat, NULL);
	t->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), t->fd,
					 WL_EVENT_READABLE, on_readable, t);
	t->destroy.notify = on_destroy;
	wl_signal_add(&compositor->destroy_signal, &t->destroy);
	wl_list_init(&t->counted);
	t->surface_created.notify = on_surface_created;
	wl_signal_add(&compositor->create_surface_signal, &t->surface_created);
	return 0;
}

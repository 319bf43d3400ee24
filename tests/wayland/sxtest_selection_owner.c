/* A clipboard owner that misbehaves, for the Wayland end-to-end tests: it maps a window
 * titled "owner", takes the clipboard once it has the keyboard (offering UTF-8 text), and
 * answers every read as its argument says:
 *   silent   never writes and never closes (the reader must give up)
 *   huge     writes 17 MiB (more than a reader takes)
 * It runs until it is ended. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

/* Width and height of the square window in pixels. It is an enum constant so that stride and size
   can be computed from it: 64 * 4 = 256 bytes a row, 256 * 64 = 16384 bytes a buffer. */
enum { kSize = 64 };

/* The state the listeners share, passed to them as their data pointer. It lives in main's frame,
   which lasts as long as the dispatch loop. The first five pointers stay NULL until the registry
   announces their globals. */
struct owner {
	struct wl_compositor *compositor;
	struct wl_shm *shm;
	struct xdg_wm_base *wm;
	struct wl_seat *seat;
	struct wl_data_device_manager *manager;
	struct wl_keyboard *keyboard;
	/* Also the mark that the clipboard has been taken: it is not reset on cancel, so it must not
	   be dereferenced later. */
	struct wl_data_source *source;
	struct wl_surface *surface;
	bool huge;
};

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
		      uint32_t version)
{
	struct owner *o = data;
	(void)version;
	/* Each global is bound at version 1, so the compositor sends no events newer than the handlers
	   in the listener tables below; libwayland aborts on an event whose handler is NULL. */
	if (strcmp(interface, wl_compositor_interface.name) == 0)
		o->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
	else if (strcmp(interface, wl_shm_interface.name) == 0)
		o->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
	else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
		o->wm = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
	else if (strcmp(interface, wl_seat_interface.name) == 0 && !o->seat)
		o->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
	else if (strcmp(interface, wl_data_device_manager_interface.name) == 0)
		o->manager = wl_registry_bind(registry, name, &wl_data_device_manager_interface, 1);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
	(void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_target(void *data, struct wl_data_source *s, const char *type) { (void)data, (void)s, (void)type; }

/* Called for each read of the selection, with a descriptor that is now this process's to close.
   The huge answer is written inside the dispatch loop, so no other event is handled until it ends. */
static void on_send(void *data, struct wl_data_source *s, const char *type, int32_t fd)
{
	struct owner *o = data;
	(void)s, (void)type;
	if (!o->huge)
		return; /* fd left open: the reader waits for an end that never comes */
	{
		static char chunk[65536];
		memset(chunk, 'a', sizeof chunk);
		/* 17u << 20 is 17825792 bytes, 272 chunks of 65536. A reader that closes early makes write
		   fail, which ends the loop. */
		for (size_t done = 0; done < 17u << 20; done += sizeof chunk)
			if (write(fd, chunk, sizeof chunk) < 0)
				break;
	}
	close(fd);
}

static void on_cancelled(void *data, struct wl_data_source *s)
{
	(void)data;
	wl_data_source_destroy(s);
}

static const struct wl_data_source_listener source_listener = {.target = on_target, .send = on_send,
							       .cancelled = on_cancelled};

static void on_keymap(void *data, struct wl_keyboard *k, uint32_t format, int32_t fd, uint32_t size)
{
	(void)data, (void)k, (void)format, (void)size;
	/* The descriptor arrives open with every keymap and belongs to the receiver, so it is closed
	   even though the keymap is not used. */
	close(fd);
}

/* Setting the selection needs the serial of an input event, so the clipboard is taken here and not
   at startup. Later enters find source set and change nothing. */
static void on_enter(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s, struct wl_array *keys)
{
	struct owner *o = data;
	struct wl_data_device *device;
	(void)k, (void)s, (void)keys;
	if (o->source)
		return;
	o->source = wl_data_device_manager_create_data_source(o->manager);
	wl_data_source_add_listener(o->source, &source_listener, o);
	wl_data_source_offer(o->source, "text/plain;charset=utf-8");
	device = wl_data_device_manager_get_data_device(o->manager, o->seat);
	wl_data_device_set_selection(device, o->source, serial);
}

static void on_leave(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s)
{
	(void)data, (void)k, (void)serial, (void)s;
}

static void on_key(void *data, struct wl_keyboard *k, uint32_t serial, uint32_t time, uint32_t key, uint32_t state)
{
	(void)data, (void)k, (void)serial, (void)time, (void)key, (void)state;
}

static void on_modifiers(void *data, struct wl_keyboard *k, uint32_t serial, uint32_t a, uint32_t b, uint32_t c,
			 uint32_t d)
{
	(void)data, (void)k, (void)serial, (void)a, (void)b, (void)c, (void)d;
}

static const struct wl_keyboard_listener keyboard_listener = {.keymap = on_keymap, .enter = on_enter,
							      .leave = on_leave, .key = on_key,
							      .modifiers = on_modifiers};

static void on_ping(void *data, struct xdg_wm_base *wm, uint32_t serial)
{
	(void)data;
	/* A client that leaves pings unanswered may be treated as hung by the compositor. */
	xdg_wm_base_pong(wm, serial);
}

static const struct xdg_wm_base_listener wm_listener = {on_ping};

static void on_configure(void *data, struct xdg_surface *xs, uint32_t serial)
{
	struct owner *o = data;
	const int stride = kSize * 4, size = stride * kSize;
	int fd = memfd_create("sxtest-owner", MFD_CLOEXEC);
	uint32_t *pixels;
	struct wl_shm_pool *pool;
	/* The acknowledgement has to precede the commit that answers this configure. */
	xdg_surface_ack_configure(xs, serial);
	if (fd < 0 || ftruncate(fd, size) != 0)
		exit(1);
	pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (pixels == MAP_FAILED)
		exit(1);
	/* Opaque grey: alpha ff, then 80 for each colour. */
	for (int i = 0; i < kSize * kSize; ++i)
		pixels[i] = 0xff808080u;
	pool = wl_shm_create_pool(o->shm, fd, size);
	wl_surface_attach(o->surface, wl_shm_pool_create_buffer(pool, 0, kSize, kSize, stride, WL_SHM_FORMAT_ARGB8888),
			  0, 0);
	wl_surface_damage(o->surface, 0, 0, kSize, kSize);
	wl_surface_commit(o->surface);
}

static const struct xdg_surface_listener surface_listener = {on_configure};

int main(int argc, char **argv)
{
	struct owner o = {0};
	struct wl_display *display = wl_display_connect(NULL);
	struct xdg_surface *xs;
	struct xdg_toplevel *top;
	if (!display || argc != 2)
		return 1;
	/* Any argument other than "huge" behaves as silent. */
	o.huge = strcmp(argv[1], "huge") == 0;
	/* Otherwise a reader closing its end during the huge answer would kill the process instead of
	   failing the write. */
	signal(SIGPIPE, SIG_IGN);
	wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &o);
	/* The globals are announced during this round trip, so the check below sees them all. */
	wl_display_roundtrip(display);
	if (!o.compositor || !o.shm || !o.wm || !o.seat || !o.manager)
		return 1;
	xdg_wm_base_add_listener(o.wm, &wm_listener, &o);
	o.keyboard = wl_seat_get_keyboard(o.seat);
	wl_keyboard_add_listener(o.keyboard, &keyboard_listener, &o);
	o.surface = wl_compositor_create_surface(o.compositor);
	xs = xdg_wm_base_get_xdg_surface(o.wm, o.surface);
	xdg_surface_add_listener(xs, &surface_listener, &o);
	top = xdg_surface_get_toplevel(xs);
	xdg_toplevel_set_title(top, "owner");
	/* This first commit carries no buffer: xdg-shell requires it before the first configure, and
	   on_configure then attaches the pixels that map the window. */
	wl_surface_commit(o.surface);
	/* Runs until the connection fails, for instance when the compositor exits. */
	while (wl_display_dispatch(display) >= 0) {
	}
	return 0;
}

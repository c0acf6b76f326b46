#pragma once
// libpulse, the sound server's client library, loaded (LoadedLibrary) when a
// system audio device is first asked for instead of by the program's loader
// at start: it and the libraries it depends on would otherwise be mapped
// before the first screen, also on a machine that never plays a sound. Only
// the functions the system audio device calls are looked up.

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

namespace platform {

struct PulseLibrary {
    decltype(&pa_mainloop_new) mainloop_new;
    decltype(&pa_mainloop_free) mainloop_free;
    decltype(&pa_mainloop_get_api) mainloop_get_api;
    decltype(&pa_mainloop_prepare) mainloop_prepare;
    decltype(&pa_mainloop_poll) mainloop_poll;
    decltype(&pa_mainloop_dispatch) mainloop_dispatch;
    decltype(&pa_mainloop_wakeup) mainloop_wakeup;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_errno) context_errno;
    decltype(&pa_strerror) strerror;
    decltype(&pa_stream_new) stream_new;
    decltype(&pa_stream_unref) stream_unref;
    decltype(&pa_stream_connect_record) stream_connect_record;
    decltype(&pa_stream_connect_playback) stream_connect_playback;
    decltype(&pa_stream_disconnect) stream_disconnect;
    decltype(&pa_stream_get_state) stream_get_state;
    decltype(&pa_stream_peek) stream_peek;
    decltype(&pa_stream_drop) stream_drop;
    decltype(&pa_stream_writable_size) stream_writable_size;
    decltype(&pa_stream_write) stream_write;
    decltype(&pa_stream_get_latency) stream_get_latency;
    decltype(&pa_stream_set_moved_callback) stream_set_moved_callback;
    decltype(&pa_stream_get_device_name) stream_get_device_name;

    // The library, loaded on the first call (from any thread); nullptr, with
    // an error in the log, when it cannot be loaded.
    static const PulseLibrary* load();
};

}  // namespace platform

/*
 * Fills one process-wide table of libpulse function pointers by looking each symbol up in the
 * shared library at run time. load() hands out the table and keeps the outcome of the first
 * attempt, which loadOnce() makes. A table with a missing symbol is not handed out, so a caller
 * that gets a non-null pointer need not check the entries one by one.
 */
#include "platform/audio/PulseLibrary.h"

#include "platform/foundation/LoadedLibrary.h"

namespace platform {

namespace {

const PulseLibrary* loadOnce() {
    // Both are static because the table outlives this call: load() passes its address on, and the
    // pointers in it lead into the loaded library.
    static const LoadedLibrary library("libpulse.so.0");
    static PulseLibrary pulse;
    // The chain stops at the first symbol that is not found. A function added to PulseLibrary
    // needs a lookup here too, or its pointer stays null while load() still succeeds.
    const bool complete =
        library.lookUp("pa_mainloop_new", pulse.mainloop_new) &&
        library.lookUp("pa_mainloop_free", pulse.mainloop_free) &&
        library.lookUp("pa_mainloop_get_api", pulse.mainloop_get_api) &&
        library.lookUp("pa_mainloop_prepare", pulse.mainloop_prepare) &&
        library.lookUp("pa_mainloop_poll", pulse.mainloop_poll) &&
        library.lookUp("pa_mainloop_dispatch", pulse.mainloop_dispatch) &&
        library.lookUp("pa_mainloop_wakeup", pulse.mainloop_wakeup) &&
        library.lookUp("pa_context_new", pulse.context_new) &&
        library.lookUp("pa_context_connect", pulse.context_connect) &&
        library.lookUp("pa_context_disconnect", pulse.context_disconnect) &&
        library.lookUp("pa_context_unref", pulse.context_unref) &&
        library.lookUp("pa_context_get_state", pulse.context_get_state) &&
        library.lookUp("pa_context_errno", pulse.context_errno) && library.lookUp("pa_strerror", pulse.strerror) &&
        library.lookUp("pa_stream_new", pulse.stream_new) && library.lookUp("pa_stream_unref", pulse.stream_unref) &&
        library.lookUp("pa_stream_connect_record", pulse.stream_connect_record) &&
        library.lookUp("pa_stream_connect_playback", pulse.stream_connect_playback) &&
        library.lookUp("pa_stream_disconnect", pulse.stream_disconnect) &&
        library.lookUp("pa_stream_get_state", pulse.stream_get_state) &&
        library.lookUp("pa_stream_peek", pulse.stream_peek) && library.lookUp("pa_stream_drop", pulse.stream_drop) &&
        library.lookUp("pa_stream_writable_size", pulse.stream_writable_size) &&
        library.lookUp("pa_stream_write", pulse.stream_write) &&
        library.lookUp("pa_stream_get_latency", pulse.stream_get_latency) &&
        library.lookUp("pa_stream_set_moved_callback", pulse.stream_set_moved_callback) &&
        library.lookUp("pa_stream_get_device_name", pulse.stream_get_device_name);
    return complete ? &pulse : nullptr;
}

}  // namespace

const PulseLibrary* PulseLibrary::load() {
    // A failure is kept as well: the null result stays for the life of the process. Threads that
    // come here together wait until the first has finished loading.
    static const PulseLibrary* const library = loadOnce();
    return library;
}

}  // namespace platform

// The keyboard in a web page: key presses and clicks on the page's screen are counted by
// the page; a key waiting stays waiting, and reading one suspends the module (Asyncify)
// until the page's key handler resumes it, so the wait for the start key costs nothing.
#include "platform/browser/host.h"
#include "platform/platform_internal.h"

bool platformKeyWaiting() {
    if (!platformStarted()) return true;  // nothing attached yet: nothing keeps a loop going
    const std::int64_t limit = platformActiveOptions().frameLimit;
    if (limit >= 0 && videoFramesPresented() >= static_cast<std::uint64_t>(limit)) return true;
    return smokedots_key_waiting() != 0;
}

void platformReadKey() {
    if (!platformStarted()) return;
    while (smokedots_take_key() == 0) smokedots_wait_for_key();
}

// No key does authoring work in a page: it ends the show with any key, as without --watch.
PlatformKey platformTakeKey() {
    return platformKeyWaiting() ? PlatformKey::letterQ : PlatformKey::none;
}

bool platformEndRequested() {
    return platformKeyWaiting();
}

#pragma once

typedef struct _PangoContext PangoContext;

namespace os {

// Internal to os/: the calling thread's pango context over the program's own font
// setup (os/gfx/fonts.conf), the one every text of os/gfx is laid out with. It lives
// as long as the thread; it is never shared with another thread.
PangoContext* ThreadPangoContext();

} // namespace os

// The effects the UI shell plays, through the sound service when it exists (a scene without
// one stays silent instead of failing). Main thread only.
#pragma once

namespace uisound {

// One-shot effects at volume 1.0; nothing without the service.
void playSlide();
void playButtonTap();

}  // namespace uisound

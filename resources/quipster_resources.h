#pragma once

// Quipster's compiled-in images: ":/toolbar/<name>.png" (with "<name>@2x.png"
// beside each) and ":/icon/quipster-<size>.png", ":/icon/quipster.svg".
// They come from the quipster_resources library (resources/CMakeLists.txt).

namespace quipster {

// Registers the images with Qt's resource system.  Linking quipster_resources
// into an executable already registers them at start-up, so calling this is
// never required; it is safe to call any number of times.
void initResources();

}  // namespace quipster

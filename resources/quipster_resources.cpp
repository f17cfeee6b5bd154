#include "quipster_resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void initImagesResource() { Q_INIT_RESOURCE(images); }

namespace quipster {

void initResources() { initImagesResource(); }

}  // namespace quipster

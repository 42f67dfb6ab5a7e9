#include "platform/render/detail/DriverPin.h"

#ifdef NS_KEEP_GL_DRIVER_LOADED
#include <dlfcn.h>
#include <link.h>
#include <cstddef>
#endif

namespace ns {

void keepGlDriverLoaded() {
#ifdef NS_KEEP_GL_DRIVER_LOADED
  // Every library rather than a list of the driver's names: they differ between driver versions
  // (swrast_dri, libgallium-*, libLLVM-*, the GLX/EGL front ends) and the driver brings its own
  // dependencies. RTLD_NOLOAD only takes another reference to a library already loaded.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace ns

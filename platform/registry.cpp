/*
 * Hands out one function-local Services object, built on first call.
 */
#include "platform/registry.h"

namespace platform {

Services& Registry() {
  static Services services;
  return services;
}

}  // namespace platform

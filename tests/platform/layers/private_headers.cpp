// Compiled once with each program layer's include folders (CMakeLists.txt):
// the build fails when a layer above the platform can see the platform's
// private headers, or can no longer see its public ones.
#if __has_include("core.h") || __has_include("backend.h") || __has_include("kit.h")
#error "a program layer can include the platform's contract, core or backend kit"
#endif
#if __has_include("keys.h") || __has_include("fonts.h")
#error "a program layer can include the platform's key or font tables"
#endif
#if !__has_include("graphics.h") || !__has_include("console.h") ||                 \
                                                   !__has_include("keycodes.h") || \
                                                                  !__has_include("cp437.h")
#error "a program layer cannot include the platform's public headers"
#endif

// A translation unit must declare something.
namespace {
[[maybe_unused]] constexpr int kLayerSeesOnlyPublicHeaders = 1;
}  // namespace

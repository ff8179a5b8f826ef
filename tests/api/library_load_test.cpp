// Loads the built shared library as a host does and calls its exports by name.

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Owns the library handle for one test: the constructor loads, the destructor unloads. A failed
// load leaves the handle null, so a test must check Loaded() before it calls Get.
class LoadedLibrary {
 public:
  LoadedLibrary() {
#if defined(_WIN32)
    // The DLL and its run-time DLLs stand in the build folder, one above the test
    // programs; they are found beside the DLL.
    char path[MAX_PATH];
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small,
    // hence both checks. The altered search path needs an absolute path to look beside the DLL.
    const DWORD length = GetFullPathNameA("..\\" SARVELS_LIBRARY_FILE, MAX_PATH, path, nullptr);
    if (length > 0 && length < MAX_PATH) handle_ = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
#else
    const std::string path = std::string(SARVELS_LIBRARY_DIR) + "/" + SARVELS_LIBRARY_FILE;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookups of other modules.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~LoadedLibrary() {
#if defined(_WIN32)
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
  }
  // A copy would close the same handle a second time.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

  // Function is a plain function type such as bool(). The lookup goes by name alone, so a wrong
  // signature is not noticed; an unknown name gives null.
  template <class Function>
  Function* Get(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<Function*>(dlsym(handle_, name));
#endif
  }

 private:
  void* handle_ = nullptr;
};

TEST(LibraryLoadTest, LoadingInitialisesTheEngine) {
  LoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  auto* isInitialised = library.Get<bool()>("vrk_IsModulInitialized");
  auto* valueName = library.Get<std::string(int32_t)>("vrk_PB_GetValueName");
  auto* valueId = library.Get<int32_t(std::string)>("vrk_PB_GetValueID");
  ASSERT_NE(isInitialised, nullptr);
  ASSERT_NE(valueName, nullptr);
  ASSERT_NE(valueId, nullptr);
  EXPECT_TRUE(isInitialised());
  EXPECT_EQ(valueName(90), "CutRes_CutLen");
  EXPECT_EQ(valueId("Fix_Rad_AutoFitStretch2R"), 248);
  EXPECT_EQ(library.Get<void()>("InitializeModule"), nullptr);  // internal names stay hidden
}

// Loading has already initialised the engine, so a second initialisation must throw. The exception
// crosses the library boundary and is caught here by its type.
TEST(LibraryLoadTest, FailuresReachTheHostAsTErr) {
  LoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  auto* initialise = library.Get<void()>("vrk_InitializeModule");
  auto* getParam = library.Get<int32_t(int32_t)>("vrk_PB_GetValueTypeID");
  ASSERT_NE(initialise, nullptr);
  ASSERT_NE(getParam, nullptr);
  // Zero stands for "nothing was thrown" and differs from both expected codes.
  int32_t code = 0;
  try {
    initialise();
  } catch (const TErr& err) {
    code = err.Code;
  }
  EXPECT_EQ(code, -22);
  code = 0;
  try {
    getParam(19);
  } catch (const TErr& err) {
    code = err.Code;
  }
  EXPECT_EQ(code, -101);
}

TEST(LibraryLoadTest, LoadingCreatesTheMainObject) {
  LoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  auto* programCount = library.Get<int32_t()>("Sarvel_GetNumAvailableMeasProg");
  auto* calculate = library.Get<int32_t(const int16_t*, const int16_t*, int32_t, int32_t, double, double, double)>(
      "Sarvel_Calculate");
  auto* radiusFile = library.Get<const char*()>("Sarvel_GetRadiusCorrTableFilename");
  ASSERT_NE(programCount, nullptr);
  ASSERT_NE(calculate, nullptr);
  ASSERT_NE(radiusFile, nullptr);
  EXPECT_EQ(programCount(), 0);  // an empty list, not the -1 of a missing main object
  // This is the answer to null images; without a main object the call would return -10102.
  EXPECT_EQ(calculate(nullptr, nullptr, 2, 2, 1, 1, 1), -12502);
  ASSERT_NE(radiusFile(), nullptr);
  EXPECT_STREQ(radiusFile(), "");  // the table is not read while loading
}

}  // namespace

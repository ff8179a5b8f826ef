/*
 * A host of the Sarvel_ interface written in plain C, as instrument software
 * would: it loads the library at run time (dlopen / LoadLibrary), resolves all 75
 * exports by name and calls each of them. It evaluates a few synthetic edges and
 * prints every result as the bit pattern of its double, so that the outputs of the
 * Linux and the Windows build can be compared byte for byte.
 *
 * Usage: test_c_host [library file] (arguments starting with "-" are test-runner
 * switches and are ignored). Exit status 0 when every check holds.
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "api/sarvel_api.h"

/* ---- the exports, resolved by name ---- */

#define SARVEL_EXPORTS(X)                                                                                   \
  X(Sarvel_SetModulePath) X(Sarvel_SetMeasProgramPath) X(Sarvel_LoadMeasProgram) X(Sarvel_SaveMeasProgram)  \
  X(Sarvel_ListMeasurementPrograms) X(Sarvel_GetNumAvailableMeasProg) X(Sarvel_GetMeasProgramName)         \
  X(Sarvel_Calculate) X(Sarvel_PtrToResultProfileData) X(Sarvel_PtrToResultCameraData)                     \
  X(Sarvel_PtrToResultProfileValidData) X(Sarvel_ClearAllData) X(Sarvel_GetLastError)                      \
  X(Sarvel_WriteDataInFile) X(Sarvel_UseImageBuffer) X(Sarvel_SetParameterBool) X(Sarvel_SetParameterInt)  \
  X(Sarvel_SetParameterFloat) X(Sarvel_SetParameterString) X(Sarvel_GetParameterBool)                      \
  X(Sarvel_GetParameterInt) X(Sarvel_GetParameterFloat) X(Sarvel_GetParameterString) X(Sarvel_GetResult)   \
  X(Sarvel_GetResultLine) X(Sarvel_ResultAvailable) X(Sarvel_ResultAvailableLine) X(Sarvel_GetNumCutLines) \
  X(Sarvel_GetNumCutLineValues) X(Sarvel_GetCutLine) X(Sarvel_GetCutLine3D) X(Sarvel_GetNumCenterLinePoints) \
  X(Sarvel_GetNumChippingCharacteristicsPoints) X(Sarvel_GetCenterLine) X(Sarvel_GetChippingCharacteristics) \
  X(Sarvel_GetNumSlopeYHistogramPoints) X(Sarvel_GetSlopeYHistogramValue)                                  \
  X(Sarvel_GetNumSlopeYHistogramPeaks) X(Sarvel_GetNumSlopeYHistogramValleys)                              \
  X(Sarvel_GetSlopeYHistogramPeakValue) X(Sarvel_GetSlopeYHistogramValleyValue)                            \
  X(Sarvel_GetImageBufferSize) X(Sarvel_GetImageBufferSizeX) X(Sarvel_GetImageBufferSizeY)                 \
  X(Sarvel_GetImageBufferScaleX) X(Sarvel_GetImageBufferScaleY) X(Sarvel_GetImageBufferScaleZ)             \
  X(Sarvel_ImageBufferExists) X(Sarvel_ImageBufferHasValidField) X(Sarvel_GetImageBufferData)              \
  X(Sarvel_GetImageBufferValid) X(Sarvel_GetRadiusCorrTableSize) X(Sarvel_RadiusCorrTableCopyToBuffer)     \
  X(Sarvel_RadiusCorrTableCopyFromBuffer) X(Sarvel_ResetRadiusCorrTable) X(Sarvel_LoadRadiusCorrTable)     \
  X(Sarvel_SaveRadiusCorrTable) X(Sarvel_DropRadiusCorrTable) X(Sarvel_RadiusCorrTableInsertReference)     \
  X(Sarvel_RadiusCorrTableInsertResolution) X(Sarvel_RadiusCorrTableDeleteReference)                       \
  X(Sarvel_RadiusCorrTableDeleteResolution) X(Sarvel_SetRadiusCorrTableValue)                              \
  X(Sarvel_GetRadiusCorrTableFilename) X(Sarvel_GetRadiusCorrTableReferenceCount)                          \
  X(Sarvel_GetRadiusCorrTableResolutionCount) X(Sarvel_GetRadiusCorrTableReferenceIndex)                   \
  X(Sarvel_GetRadiusCorrTableResolutionIndex) X(Sarvel_GetRadiusCorrTableReferenceValue)                   \
  X(Sarvel_GetRadiusCorrTableResolutionValue) X(Sarvel_GetRadiusCorrTableValue) X(Sarvel_GetCorrectedRadius) \
  X(Sarvel_ReadFixedParameter) X(Sarvel_WriteFixedParameter) X(Sarvel_WriteDefaultFixedParameter)

/* One pointer per export, of the type the header declares. */
#define SARVEL_POINTER(name) __typeof__(&name) name;
/* Filled by ResolveExports, which must succeed before any other function here runs, since they all
   call the library through these pointers. */
static struct {
  SARVEL_EXPORTS(SARVEL_POINTER)
} api;
#undef SARVEL_POINTER

/* A failed check is counted and the run goes on; main turns the count into the exit status. */
static int failures = 0;
/* The do-while makes the macro a single statement, so it can follow an if or a for without braces.
   The condition is evaluated once, which lets calls with side effects stand in it. Messages go to
   stderr and so stay out of the output that is compared. */
#define CHECK(condition)                                             \
  do {                                                               \
    if (!(condition)) {                                              \
      fprintf(stderr, "c_host.c:%d: check failed: %s\n", __LINE__, #condition); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

/* Kept as void* so that one variable serves both platforms; the Windows calls cast it back to
   HMODULE. */
static void* library = NULL;

/* Gives NULL for a name the library does not export, on both platforms. */
static void* Symbol(const char* name) {
#if defined(_WIN32)
  return (void*)GetProcAddress((HMODULE)library, name);
#else
  return dlsym(library, name);
#endif
}

static int LoadLibraryFile(const char* file) {
#if defined(_WIN32)
  char path[MAX_PATH];
  /* LOAD_WITH_ALTERED_SEARCH_PATH needs an absolute path. With it, Windows looks for the library's
     own dependencies in the library's folder instead of the host's. */
  DWORD length = GetFullPathNameA(file, MAX_PATH, path, NULL);
  /* A length of 0 means failure, and one of MAX_PATH or more means that the buffer was too short
     and holds no usable path. */
  if (length == 0 || length >= MAX_PATH) return 0;
  library = (void*)LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
#else
  /* RTLD_NOW binds all symbols here, so an unresolved function fails the load and not some later
     call. A name without a slash is looked up in the system's library search path, not in the
     working directory. */
  library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
#endif
  return library != NULL;
}

/* Every pointer in api is dead after this, so it has to come after the last call. */
static void UnloadLibrary(void) {
#if defined(_WIN32)
  FreeLibrary((HMODULE)library);
#else
  dlclose(library);
#endif
}

static int ResolveExports(void) {
  int missing = 0;
/* The operand of __typeof__ is not evaluated, so the host takes only the type from the header and
   needs no link to the library. The loop over the names does not stop at the first gap, which gets
   every missing export reported in one run. */
#define SARVEL_RESOLVE(name)                                  \
  api.name = (__typeof__(&name))Symbol(#name);                \
  if (api.name == NULL) {                                     \
    fprintf(stderr, "export missing: %s\n", #name);           \
    ++missing;                                                \
  }
  SARVEL_EXPORTS(SARVEL_RESOLVE)
#undef SARVEL_RESOLVE
  return missing == 0;
}

/* ---- a private folder for the files the host writes ---- */

static char folder[1024];
/* RemoveFolder deletes exactly these names. A further file written by a test must be added here,
   because a folder that is not empty cannot be removed. */
static const char* const kFiles[] = {"Sarvels.ini", "Defaults.ini", "Host.mpr", "Radius.sys"};

/* The callers' 1200 bytes suffice: at most 1023 characters of folder, a separator, 12 characters
   for the longest name and the terminator. */
static void PathOf(char* out, size_t size, const char* name) {
#if defined(_WIN32)
  snprintf(out, size, "%s\\%s", folder, name);
#else
  snprintf(out, size, "%s/%s", folder, name);
#endif
}

static int MakeFolder(void) {
#if defined(_WIN32)
  char temp[MAX_PATH];
  if (GetTempPathA(MAX_PATH, temp) == 0) return 0;
  /* The path from GetTempPathA ends with a backslash, so none is added. The process id keeps hosts
     running at the same time apart, and CreateDirectoryA fails if the folder already exists. */
  snprintf(folder, sizeof folder, "%ssarvels-c-host-%lu", temp, (unsigned long)GetCurrentProcessId());
  return CreateDirectoryA(folder, NULL) != 0;
#else
  const char* temp = getenv("TMPDIR");
  /* TMPDIR is taken only if it is an absolute path; unset, empty or relative values fall back to
     /tmp. */
  snprintf(folder, sizeof folder, "%s/sarvels-c-host-XXXXXX", temp != NULL && temp[0] == '/' ? temp : "/tmp");
  /* Replaces the six X in place, so folder holds the real name from here on. */
  return mkdtemp(folder) != NULL;
#endif
}

static void RemoveFolder(void) {
  char path[1200];
  size_t i;
  for (i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    PathOf(path, sizeof path, kFiles[i]);
    /* The result is ignored, so a file that was never written does not stop the cleanup. */
    remove(path);
  }
#if defined(_WIN32)
  RemoveDirectoryA(folder);
#else
  rmdir(folder);
#endif
}

/* ---- output that both builds must print alike ---- */

static uint64_t Bits(double v) {
  uint64_t bits;
  /* Copying the bytes avoids the aliasing rules that a pointer cast would break. 1.0, for example,
     becomes 3ff0000000000000. */
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

/* FNV-1a over bytes: a fingerprint of an array's exact contents. */
static uint64_t Hash(const void* data, size_t size) {
  const unsigned char* p = (const unsigned char*)data;
  uint64_t h = 1469598103934665603ULL;
  size_t i;
  /* Each step mixes in one byte and multiplies modulo 2^64, so the order of the bytes counts. With
     a size of 0 the start value comes back, which is what empty lines print. */
  for (i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

static void PrintDouble(const char* name, double v) {
  printf("%s %016llx\n", name, (unsigned long long)Bits(v));
}

/* ---- synthetic edges ---- */

/* Two plane flanks of slopes lo and hi (tangents, so that no elementary function of
   the platform enters) meet in a ridge along X, rounded by a circle of radius r or
   cut by a flat land; an extra plane tilt, deterministic noise and invalid pixels. */
typedef struct {
  const char* name;
  /* Lengths are in mm. A chamfer above 0 takes precedence over the radius. The noise is the
     largest deviation in digits, and invalidShare is the probability, from 0 to 1, that a pixel is
     marked invalid. */
  double radius, chamfer, slopeLo, slopeHi, tiltAlongY, tiltAlongX, noise, invalidShare;
  int32_t code; /* of Sarvel_Calculate */
} TEdge;

/* Columns run along X and rows along Y, across the edge. At the pitch of 0.001 the rows reach from
   -0.1195 to 0.1195 mm. */
enum { kSizeX = 320, kSizeY = 240 };
static const double kPitch = 0.001;
static const double kDigit = 0.0001;

/* Returns the height over y, with the unrounded flanks meeting at height 0 for y = 0 and falling
   away on both sides. */
static double ProfileHeight(const TEdge* e, double y) {
  const double sharp = y < 0 ? y * e->slopeLo : -y * e->slopeHi;
  double cosLo, cosHi, sinLo, sinHi, cLo, cHi, yc, zc, dy;
  if (e->chamfer > 0) {
    /* The land is centred on y = 0 at height 0 and pushes the flanks outwards. With a chamfer of
       0.06 and slope 1, y = 0.02 gives 0 and y = 0.05 gives -(0.05 - 0.03) = -0.02. */
    const double half = e->chamfer / 2;
    if (fabs(y) <= half) return 0;
    return y < 0 ? -(-y - half) * e->slopeLo : -(y - half) * e->slopeHi;
  }
  if (e->radius <= 0) return sharp;
  /* Sine and cosine of the flank angles follow from the tangents by square root alone, which IEEE
     arithmetic rounds the same way everywhere. */
  cosLo = 1 / sqrt(1 + e->slopeLo * e->slopeLo);
  cosHi = 1 / sqrt(1 + e->slopeHi * e->slopeHi);
  sinLo = e->slopeLo * cosLo;
  sinHi = e->slopeHi * cosHi;
  /* The circle's centre lies at distance radius below both flanks, that is on two lines parallel
     to them, lowered by radius / cos. Their intersection is (yc, zc). For radius 0.02 and slopes
     of 1 this gives yc = 0 and zc = -0.02828, and the top of the rounding at -0.00828. */
  cLo = -e->radius / cosLo;
  cHi = -e->radius / cosHi;
  yc = (cHi - cLo) / (e->slopeLo + e->slopeHi);
  zc = yc * e->slopeLo + cLo;
  /* Outside the two tangent points the flank itself is the surface. In the same example they lie
     at y = -0.01414 and 0.01414, where arc and flank both have the height -0.01414, so the profile
     has no step. */
  if (y <= yc - e->radius * sinLo || y >= yc + e->radius * sinHi) return sharp;
  dy = y - yc;
  return zc + sqrt(e->radius * e->radius - dy * dy);
}

static uint32_t randomState;
/* A generator of its own, because rand() yields different sequences in different C libraries. The
   unsigned arithmetic wraps modulo 2^32 by definition. */
static double Unit(void) {
  randomState = randomState * 1664525u + 1013904223u;
  /* The upper 24 bits divided by 2^24 give an exact double from 0 up to, but not including, 1. */
  return (randomState >> 8) / 16777216.0;
}

static void MakeEdge(const TEdge* e, int16_t* digits) {
  int row, col;
  /* Restarting for each edge makes its pixels independent of the edges before it in the table. */
  randomState = 1;
  for (row = 0; row < kSizeY; ++row) {
    /* Centring an even number of rows puts the ridge between rows 119 and 120; no row has y = 0
       exactly. */
    const double y = (row - (kSizeY - 1) / 2.0) * kPitch;
    /* The offset of 1 mm is 10000 digits and keeps the flanks well inside the 16-bit range. */
    const double base = 1.0 + ProfileHeight(e, y) + y * e->tiltAlongY;
    for (col = 0; col < kSizeX; ++col) {
      const double x = (col - (kSizeX - 1) / 2.0) * kPitch;
      double v = floor((base + x * e->tiltAlongX) / kDigit + 0.5);
      /* Rounds to whole digits: a noise of 15 gives steps from -15 to 15. */
      if (e->noise > 0) v += floor((Unit() * 2 - 1) * e->noise + 0.5);
      if (v > 32767) v = 32767;
      /* Stops at -32767 because -32768 is reserved as the mark of an invalid pixel, set on the
         next line. */
      if (v < -32767) v = -32767;
      /* This draws a second random number per pixel, so an edge with invalid pixels also gets a
         different noise pattern from the same edge without them. */
      if (e->invalidShare > 0 && Unit() < e->invalidShare) v = -32768;
      /* Row by row with X running fastest; the caller provides kSizeX * kSizeY elements. */
      digits[row * kSizeX + col] = (int16_t)v;
    }
  }
}

/* ---- the calls ---- */

/* Every identifier up to 210 is asked for: those that are no result answer with
   their code, which both builds must give alike too. */
enum { kMaxResultId = 210 };
static const int32_t kLineIds[] = {11,  15,  16,  181, 185, 186, 21,  31,  41,  51,  25,  26,  27,  28,  45,
                                   46,  55,  56,  47,  48,  49,  50,  57,  58,  59,  60,  40,  61,  81,  85,
                                   89,  93,  205, 206, 207, 208, 209, 210, 101, 105, 109, 113, 117, 126, 130,
                                   134, 138, 142, 151, 155, 159, 163, 164, 165, 166, 167, 168, 169, 170, 171,
                                   172, 173, 174};

/* Prints whatever the last calculation left, failed ones included, because error codes are
   compared between the builds as well. The order of the calls fixes the order of the output lines. */
static void PrintResults(const char* edge) {
  size_t i;
  int32_t cutLines, n, c, id;
  double value;
  bool valid;
  /* Static, since three arrays of 8192 doubles would put 196608 bytes on the stack. */
  static double x[8192], y[8192], z[8192];
  static int16_t snapshot[kSizeX * kSizeY];
  static unsigned char bytes[kSizeX * kSizeY];
  const int16_t* profile;

  printf("[%s] last error %d\n", edge, (int)api.Sarvel_GetLastError());
  for (id = 1; id <= kMaxResultId; ++id) {
    const int32_t code = api.Sarvel_GetResult(id, &value);
    printf("result %d available %d code %d %016llx\n", (int)id, api.Sarvel_ResultAvailable(id), (int)code,
           (unsigned long long)Bits(value));
  }
  cutLines = api.Sarvel_GetNumCutLines();
  printf("cut lines %d\n", (int)cutLines);
  /* Takes every seventh cut line: 0, 7, 14 and so on. */
  for (c = 0; c < cutLines; c += 7) {
    for (i = 0; i < sizeof kLineIds / sizeof kLineIds[0]; ++i) {
      const int32_t code = api.Sarvel_GetResultLine(kLineIds[i], c, &value, &valid);
      printf("line %d cut %d available %d code %d valid %d %016llx\n", (int)kLineIds[i], (int)c,
             api.Sarvel_ResultAvailableLine(kLineIds[i], c), (int)code, valid, (unsigned long long)Bits(value));
    }
    n = api.Sarvel_GetNumCutLineValues(c);
    /* A negative count would become a huge size_t in the products below. Set to 0, it makes the
       hashes cover no bytes. */
    if (n < 0 || n > 8192) n = 0;
    printf("cut %d values %d 2d %d", (int)c, (int)n, (int)api.Sarvel_GetCutLine(c, x, z, 1));
    printf(" %016llx %016llx", (unsigned long long)Hash(x, n * sizeof x[0]), (unsigned long long)Hash(z, n * sizeof z[0]));
    printf(" raw %d", (int)api.Sarvel_GetCutLine(c, x, z, 0));
    printf(" 3d %d %016llx\n", (int)api.Sarvel_GetCutLine3D(c, 0, x, y, z, 2),
           (unsigned long long)(Hash(x, n * sizeof x[0]) ^ Hash(y, n * sizeof y[0]) ^ Hash(z, n * sizeof z[0])));
  }
  n = api.Sarvel_GetNumCenterLinePoints();
  /* The one count n also measures the chipping arrays hashed below, so both counts have to agree. */
  CHECK(n == api.Sarvel_GetNumChippingCharacteristicsPoints());
  if (n < 0 || n > 8192) n = 0;
  printf("centre line %d %d", (int)n, api.Sarvel_GetCenterLine(x, y, z));
  printf(" %016llx", (unsigned long long)(Hash(x, n * sizeof x[0]) ^ Hash(y, n * sizeof y[0]) ^ Hash(z, n * sizeof z[0])));
  printf(" chipping %d %016llx\n", api.Sarvel_GetChippingCharacteristics(x, z), (unsigned long long)Hash(z, n * sizeof z[0]));
  for (i = 0; i < 2; ++i) {
    const int32_t points = api.Sarvel_GetNumSlopeYHistogramPoints(i == 1);
    printf("histogram %d points %d first %016llx\n", (int)i, (int)points,
           (unsigned long long)Bits(api.Sarvel_GetSlopeYHistogramValue(0, i == 1)));
  }
  printf("peaks %d %d valleys %d %d\n", (int)api.Sarvel_GetNumSlopeYHistogramPeaks(),
         (int)api.Sarvel_GetSlopeYHistogramPeakValue(0), (int)api.Sarvel_GetNumSlopeYHistogramValleys(),
         (int)api.Sarvel_GetSlopeYHistogramValleyValue(0));
  /* The counter now runs over image buffers instead of cut lines. */
  for (c = 0; c <= 10; ++c) {
    const int32_t size = api.Sarvel_GetImageBufferSize(c, 3);
    printf("snapshot %d size %d %dx%d exists %d mask %d", (int)c, (int)size, (int)api.Sarvel_GetImageBufferSizeX(c, 3),
           (int)api.Sarvel_GetImageBufferSizeY(c, 3), api.Sarvel_ImageBufferExists(c, 3),
           api.Sarvel_ImageBufferHasValidField(c, 3));
    printf(" scales %016llx %016llx %016llx", (unsigned long long)Bits(api.Sarvel_GetImageBufferScaleX(c, 3)),
           (unsigned long long)Bits(api.Sarvel_GetImageBufferScaleY(c, 3)),
           (unsigned long long)Bits(api.Sarvel_GetImageBufferScaleZ(c, 3)));
    /* The arrays hold one full image of 320 * 240 = 76800 elements. The size counts elements, not
       bytes, and a buffer with a negative or larger size is reported but not fetched. */
    if (size > 0 && size <= kSizeX * kSizeY) {
      printf(" %d %016llx", api.Sarvel_GetImageBufferData(c, 3, snapshot),
             (unsigned long long)Hash(snapshot, (size_t)size * sizeof snapshot[0]));
      printf(" %d", api.Sarvel_GetImageBufferValid(c, 3, bytes));
    }
    printf("\n");
  }
  profile = api.Sarvel_PtrToResultProfileData();
  /* A NULL pointer prints as 0. Otherwise a whole image is hashed, so the result must have the
     dimensions given to Sarvel_Calculate. The host reads the data in place and does not free it. */
  printf("profile %016llx", profile ? (unsigned long long)Hash(profile, sizeof snapshot) : 0ULL);
  profile = api.Sarvel_PtrToResultCameraData();
  printf(" camera %016llx", profile ? (unsigned long long)Hash(profile, sizeof snapshot) : 0ULL);
  {
    const unsigned char* map = api.Sarvel_PtrToResultProfileValidData();
    printf(" valid map %016llx\n", map ? (unsigned long long)Hash(map, sizeof bytes) : 0ULL);
  }
}

/* What every evaluation needs: flank areas and a nominal radius for the form
   deviation (areas of 0 would fail it), every switch of the contour elements. */
static void SetEvaluationParameters(void) {
  int32_t id;
  CHECK(api.Sarvel_SetParameterInt(571, 0) == 0); /* nominal circle */
  CHECK(api.Sarvel_SetParameterFloat(572, 0.03) == 0);
  /* The areas begin at 0.05 mm, outside the widest rounding in the table (0.05 * 0.866 = 0.0433 mm
     for R50 with slope 1.732), and end at 0.1 mm, within the 0.1195 mm that the rows cover. */
  CHECK(api.Sarvel_SetParameterFloat(575, -0.1) == 0); /* lower flank area, mm from the apex */
  CHECK(api.Sarvel_SetParameterFloat(576, -0.05) == 0);
  CHECK(api.Sarvel_SetParameterFloat(577, 0.05) == 0); /* upper flank area */
  CHECK(api.Sarvel_SetParameterFloat(578, 0.1) == 0);
  for (id = 601; id <= 605; ++id) CHECK(api.Sarvel_SetParameterBool(id, true) == 0);
  CHECK(api.Sarvel_SetParameterInt(609, 1) == 0); /* absolute angles relative to inner flank 0 */
  for (id = 611; id <= 615; ++id) CHECK(api.Sarvel_SetParameterBool(id, true) == 0);
  for (id = 621; id <= 623; ++id) CHECK(api.Sarvel_SetParameterBool(id, true) == 0);
}

/* A result of each evaluation that the form type allows, and none of the others:
   a chamfered edge has no K-factor, form deviation or chipping. */
static void CheckEvaluated(const TEdge* e) {
  /* Comparing with == asks for a result exactly on chamfered edges, and with != exactly on rounded
     ones, so a result that appears where it should not fails as well. */
  const bool chamfered = e->chamfer > 0;
  CHECK(api.Sarvel_ResultAvailable(11));               /* radius */
  CHECK(api.Sarvel_ResultAvailable(181) == chamfered); /* second radius at the chamfer */
  CHECK(api.Sarvel_ResultAvailable(21) != chamfered);  /* K-factor */
  CHECK(api.Sarvel_ResultAvailable(93) != chamfered);  /* form deviation */
  CHECK(api.Sarvel_ResultAvailable(71) != chamfered);  /* chipping */
  CHECK(api.Sarvel_ResultAvailable(105));              /* absolute angle of inner flank 0 */
  CHECK(api.Sarvel_ResultAvailable(126));              /* contour angle between the inner flanks */
  CHECK(api.Sarvel_ResultAvailable(134) == chamfered); /* contour angle at the land */
  CHECK(api.Sarvel_ResultAvailable(155) == chamfered); /* length of the land */
}

/* Runs each synthetic edge through a calculation, checks the returned code and prints the results.
   The wedge angle in a name is 180 degrees minus both flank angles: slopes of 1 are 45 degrees
   each and leave 90, slopes of 0.7002 are 35 degrees each and leave 110. The last column is the
   expected code, nonzero only for the smooth edge. */
static void EvaluateEdges(void) {
  /* Roughness of 15 digits (0.1 um each) lets the leveling find every flank in the
     slope histogram; the smooth edge shows where it stops without. */
  static const TEdge edges[] = {
      {"R20 wedge 90", 0.02, 0, 1, 1, 0, 0, 15, 0, 0},
      {"R50 wedge 60", 0.05, 0, 1.7320508075688772, 1.7320508075688772, 0, 0, 15, 0, 0},
      {"R30 wedge 110", 0.03, 0, 0.7002075382097097, 0.7002075382097097, 0, 0, 15, 0, 0},
      {"R20 asymmetric", 0.02, 0, 0.7, 1.4, 0, 0, 15, 0, 0},
      {"chamfer 60", 0, 0.06, 1, 1, 0, 0, 15, 0, 0},
      {"chamfer 40 asymmetric", 0, 0.04, 0.8, 1.3, 0.01, 0, 15, 0.01, 0},
      {"R20 tilted", 0.02, 0, 1, 1, 0.05, 0.02, 15, 0, 0},
      {"R20 strong noise", 0.02, 0, 1, 1, 0, 0, 40, 0, 0},
      {"R20 invalid pixels", 0.02, 0, 1, 1, 0, 0, 15, 0.02, 0},
      {"R20 smooth", 0.02, 0, 1, 1, 0, 0, 0, 0, -11583},
  };
  static int16_t digits[kSizeX * kSizeY];
  static int16_t camera[kSizeX * kSizeY];
  size_t i, k;
  /* A ramp from 0 to 250, repeated. As 251 does not divide the row length of 320, each row starts
     69 further along the ramp than the one before. */
  for (k = 0; k < sizeof camera / sizeof camera[0]; ++k) camera[k] = (int16_t)(k % 251);
  /* UsePrograms ends with 77 in this parameter, so it is set explicitly here. */
  CHECK(api.Sarvel_SetParameterInt(21, 20) == 0);
  SetEvaluationParameters();
  api.Sarvel_UseImageBuffer(true);
  api.Sarvel_WriteDataInFile(false);
  for (i = 0; i < sizeof edges / sizeof edges[0]; ++i) {
    int32_t code;
    /* The table mixes both forms, so the edge type is set anew each time: 2 for a chamfer, 0 for a
       rounding. */
    CHECK(api.Sarvel_SetParameterInt(500, edges[i].chamfer > 0 ? 2 : 0) == 0);
    /* Every evaluation; the calculation writes back the mask that the form type
       allows, so it is set again for each edge. */
    CHECK(api.Sarvel_SetParameterInt(31, 1 | 2 | 4 | 8 | 16 | 32) == 0);
    MakeEdge(&edges[i], digits);
    /* Edges at odd positions pass a camera image and the others NULL, which covers both kinds of
       call. */
    code = api.Sarvel_Calculate(digits, i % 2 == 0 ? NULL : camera, kSizeX, kSizeY, kPitch, kPitch, kDigit);
    printf("[%s] calculate %d\n", edges[i].name, (int)code);
    CHECK(code == edges[i].code);
    /* A failed calculation has no results to check, but its answers are still printed below. */
    if (code == 0) CheckEvaluated(&edges[i]);
    PrintResults(edges[i].name);
  }
  CHECK(api.Sarvel_SetParameterInt(500, 0) == 0);
  api.Sarvel_UseImageBuffer(false);
  /* Both forms of clearing are called before the last error is asked for. */
  api.Sarvel_ClearAllData(true);
  api.Sarvel_ClearAllData(false);
  CHECK(api.Sarvel_GetLastError() == -10103); /* nothing computed */
}

/* Runs first in main, before anything has been calculated. Each call must come back with its error
   code or false instead of crashing. */
static void CallWithBadArguments(void) {
  static const int16_t tiny[4] = {0, 0, 0, 0};
  double value = 0;
  bool valid = false;
  CHECK(api.Sarvel_Calculate(NULL, NULL, 2, 2, 1, 1, 1) == -12502);
  /* The four values would suffice for 1 x 4 pixels, yet a dimension of 1 is refused. */
  CHECK(api.Sarvel_Calculate(tiny, NULL, 1, 4, 1, 1, 1) == -12502);
  CHECK(api.Sarvel_Calculate(tiny, NULL, 2, 2, 1e-21, 1, 1) == -12502);
  CHECK(api.Sarvel_Calculate(tiny, NULL, 2, 2, 1, 1, -1) == -12502);
  CHECK(api.Sarvel_GetResult(11, NULL) == -12502);
  CHECK(api.Sarvel_GetResultLine(11, 0, &value, NULL) == -12502);
  CHECK(api.Sarvel_GetResultLine(999, 0, &value, &valid) == -12504 && !valid);
  /* The same bad index gives different codes in the 2D and the 3D call. */
  CHECK(api.Sarvel_GetCutLine(-1, &value, &value, 1) == -12531);
  CHECK(api.Sarvel_GetCutLine3D(-1, 0, &value, &value, &value, 1) == -12505);
  CHECK(api.Sarvel_GetCutLine(0, NULL, NULL, 1) == -12502);
  CHECK(!api.Sarvel_GetCenterLine(NULL, NULL, NULL));
  CHECK(!api.Sarvel_GetChippingCharacteristics(NULL, NULL));
  CHECK(!api.Sarvel_GetImageBufferData(0, 0, NULL));
  CHECK(!api.Sarvel_GetImageBufferValid(0, 0, NULL));
  CHECK(!api.Sarvel_LoadRadiusCorrTable(NULL));
  CHECK(!api.Sarvel_SaveRadiusCorrTable(NULL));
  CHECK(!api.Sarvel_ReadFixedParameter(NULL));
  CHECK(!api.Sarvel_WriteFixedParameter(NULL));
  /* Returns nothing, so the check is only that the call comes back. */
  api.Sarvel_WriteDefaultFixedParameter(NULL);
  CHECK(api.Sarvel_GetSlopeYHistogramValue(-5, true) == 0);
  CHECK(api.Sarvel_GetSlopeYHistogramPeakValue(-1) == 0);
  CHECK(api.Sarvel_GetImageBufferSize(99, 99) == -1);
  CHECK(api.Sarvel_GetMeasProgramName(-1) == NULL);
}

/* Sets a value of each type and reads it back, then tries values and an identifier that must be
   refused with -1. */
static void UseParameters(void) {
  CHECK(api.Sarvel_SetParameterBool(543, false) == 0);
  CHECK(!api.Sarvel_GetParameterBool(543));
  CHECK(api.Sarvel_SetParameterInt(500, 2) == 0);
  CHECK(api.Sarvel_GetParameterInt(500) == 2);
  CHECK(api.Sarvel_SetParameterInt(500, 1) == -1); /* edge types 0 and 2 only */
  CHECK(api.Sarvel_SetParameterInt(500, 0) == 0);
  CHECK(api.Sarvel_SetParameterInt(14, 2500) == 0); /* CamShutter of the Meas group */
  CHECK(api.Sarvel_GetParameterInt(14) == 2500);
  CHECK(api.Sarvel_SetParameterFloat(541, 25) == 0); /* percent */
  CHECK(api.Sarvel_GetParameterFloat(541) == 25);
  /* Comparisons with NAN are false, so a range test that only looks for too small or too large
     would let it through. */
  CHECK(api.Sarvel_SetParameterFloat(541, NAN) == -1);
  api.Sarvel_SetParameterString(17, "C host");
  CHECK(strcmp(api.Sarvel_GetParameterString(17), "C host") == 0);
  CHECK(api.Sarvel_SetParameterBool(-7, true) == -1);
}

/* Saves a program and loads it again. The new, empty folder matters: exactly one program is
   expected in the list. */
static void UsePrograms(void) {
  const char* name;
  api.Sarvel_SetMeasProgramPath(folder);
  CHECK(api.Sarvel_SetParameterInt(21, 77) == 0);
  api.Sarvel_SaveMeasProgram("Host");
  /* Overwrites the saved 77, so that reading 77 after the load proves that it came from the file. */
  CHECK(api.Sarvel_SetParameterInt(21, 5) == 0);
  api.Sarvel_ListMeasurementPrograms();
  CHECK(api.Sarvel_GetNumAvailableMeasProg() == 1);
  name = api.Sarvel_GetMeasProgramName(0);
  CHECK(name != NULL && strcmp(name, "Host.mpr") == 0);
  /* Folder and extension of the name are dropped and Host.mpr is taken from the program path. This
     must work on Linux too, where a backslash is no separator. */
  CHECK(api.Sarvel_LoadMeasProgram("C:\\elsewhere\\Host.txt"));
  CHECK(api.Sarvel_GetParameterInt(21) == 77);
  CHECK(!api.Sarvel_LoadMeasProgram("Missing"));
}

static void UseFixedParameters(void) {
  char path[1200];
  PathOf(path, sizeof path, "Defaults.ini");
  /* Reports no status; the read that follows shows whether the file was written. */
  api.Sarvel_WriteDefaultFixedParameter(path);
  CHECK(api.Sarvel_ReadFixedParameter(path));
  PathOf(path, sizeof path, "Sarvels.ini");
  CHECK(api.Sarvel_WriteFixedParameter(path));
  CHECK(api.Sarvel_ReadFixedParameter(path));
  /* Called last, when Sarvels.ini is already in the folder. */
  api.Sarvel_SetModulePath(folder);
}

/* Builds a table of 2 references by 2 resolutions, then takes it through a memory image and a
   file. */
static void UseRadiusTable(void) {
  unsigned char image[256];
  char path[1200];
  int32_t size;
  const char* file;
  api.Sarvel_DropRadiusCorrTable();
  /* The larger value goes in first, but the table sorts: 0.1 gets index 0 and 0.2 index 1.
     Inserting returns 1 for a new value and 0 for one already present. */
  CHECK(api.Sarvel_RadiusCorrTableInsertReference(0.2) == 1);
  CHECK(api.Sarvel_RadiusCorrTableInsertReference(0.1) == 1);
  CHECK(api.Sarvel_RadiusCorrTableInsertReference(0.1) == 0);
  CHECK(api.Sarvel_RadiusCorrTableInsertResolution(0.001) == 1);
  CHECK(api.Sarvel_RadiusCorrTableInsertResolution(0.002) == 1);
  api.Sarvel_SetRadiusCorrTableValue(0, 0, 0.12);
  api.Sarvel_SetRadiusCorrTableValue(0, 1, 0.13);
  api.Sarvel_SetRadiusCorrTableValue(1, 0, 0.22);
  api.Sarvel_SetRadiusCorrTableValue(1, 1, 0.24);
  CHECK(api.Sarvel_GetRadiusCorrTableReferenceCount() == 2);
  CHECK(api.Sarvel_GetRadiusCorrTableResolutionCount() == 2);
  CHECK(api.Sarvel_GetRadiusCorrTableReferenceIndex(0.2) == 1);
  CHECK(api.Sarvel_GetRadiusCorrTableResolutionIndex(0.003) == -1);
  CHECK(api.Sarvel_GetRadiusCorrTableReferenceValue(0) == 0.1);
  CHECK(api.Sarvel_GetRadiusCorrTableResolutionValue(1) == 0.002);
  CHECK(api.Sarvel_GetRadiusCorrTableValue(1, 1) == 0.24);
  /* The two corrected radii are printed and not checked, so only the comparison of the builds
     judges them. */
  PrintDouble("corrected 0.17 at 0.001", api.Sarvel_GetCorrectedRadius(0.17, 0.001));
  PrintDouble("corrected 0.125 at 0.0015", api.Sarvel_GetCorrectedRadius(0.125, 0.0015));
  size = api.Sarvel_GetRadiusCorrTableSize();
  /* 28 fixed bytes and 8 for each double: 2 references, 2 resolutions and 4 table values make 28 +
     8 * 8 = 92. */
  CHECK(size == 92);
  /* One byte too few must be refused; the larger buffer in the next call is accepted. */
  CHECK(!api.Sarvel_RadiusCorrTableCopyToBuffer(image, size - 1));
  CHECK(api.Sarvel_RadiusCorrTableCopyToBuffer(image, sizeof image));
  printf("table image %016llx\n", (unsigned long long)Hash(image, (size_t)size));
  api.Sarvel_RadiusCorrTableDeleteResolution(1);
  api.Sarvel_RadiusCorrTableDeleteReference(0);
  CHECK(api.Sarvel_GetRadiusCorrTableSize() == 28 + 8 * 3);
  CHECK(api.Sarvel_RadiusCorrTableCopyFromBuffer(image, size)); /* keeps the 1 x 1 table */
  CHECK(api.Sarvel_GetRadiusCorrTableReferenceCount() == 2);
  /* Returns to the table from before the copy, which had a single reference. */
  api.Sarvel_ResetRadiusCorrTable();
  CHECK(api.Sarvel_GetRadiusCorrTableReferenceCount() == 1);
  /* Brings the 2 x 2 table back, so that this one is saved to the file. */
  CHECK(api.Sarvel_RadiusCorrTableCopyFromBuffer(image, size));
  PathOf(path, sizeof path, "Radius.sys");
  CHECK(api.Sarvel_SaveRadiusCorrTable(path));
  api.Sarvel_DropRadiusCorrTable();
  /* Dropping clears the file name too, so the name found further down can only come from the load. */
  CHECK(api.Sarvel_GetRadiusCorrTableFilename()[0] == '\0');
  CHECK(api.Sarvel_LoadRadiusCorrTable(path));
  file = api.Sarvel_GetRadiusCorrTableFilename();
  CHECK(strcmp(file, path) == 0);
  CHECK(api.Sarvel_GetRadiusCorrTableValue(0, 1) == 0.13);
  /* Leaves no table behind for the evaluations that main runs next. */
  api.Sarvel_DropRadiusCorrTable();
}

/* The folder must exist before programs, fixed parameters and the radius table write to it, and
   the library stays loaded until every call is done. The early returns cover only the set-up; from
   there on each step runs whatever failed before. */
int main(int argc, char** argv) {
#if defined(_WIN32)
  const char* file = "..\\sarvels.dll";
#else
  const char* file = SARVELS_LIBRARY_PATH;
#endif
  int i;
  for (i = 1; i < argc; ++i) {
    /* If several files are named, the last one counts. */
    if (argv[i][0] != '-') file = argv[i];
  }
  if (!LoadLibraryFile(file)) {
    fprintf(stderr, "cannot load %s\n", file);
    return 1;
  }
  /* A missing export would be called through a NULL pointer, so nothing is run in that case. */
  if (!ResolveExports()) return 1;
  if (!MakeFolder()) {
    fprintf(stderr, "cannot create a temporary folder\n");
    return 1;
  }
  CallWithBadArguments();
  UseParameters();
  UsePrograms();
  UseFixedParameters();
  UseRadiusTable();
  EvaluateEdges();
  RemoveFolder();
  UnloadLibrary();
  if (failures > 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}

#pragma once
// The 19 work images through which the steps exchange images, the source-image
// entry and check, and the leveling state shared by the leveling steps.

#include <cstdint>
#include <mutex>

#include "base/spatial_geometry.h"
#include "imaging/roi.h"
#include "imaging/valid_image.h"

inline constexpr int32_t kWorkImageCount = 19;

// Work-image slots by role.
namespace WorkImage {
inline constexpr int32_t SourceSecond = 0;
inline constexpr int32_t SourceHeight = 1;
inline constexpr int32_t LeveledSecond = 2;
inline constexpr int32_t LeveledHeight = 3;
inline constexpr int32_t Prefiltered = 4;
inline constexpr int32_t ClassImage = 5;
inline constexpr int32_t PrefilterWork1 = 6;
inline constexpr int32_t PrefilterWork2 = 7;
inline constexpr int32_t XSlope = 8;
inline constexpr int32_t YSlope = 9;
inline constexpr int32_t CenterLine1 = 10;
inline constexpr int32_t CenterLine2 = 11;
inline constexpr int32_t Intermediate1 = 12;
inline constexpr int32_t Intermediate2 = 13;
inline constexpr int32_t FirstSpare = 14;
inline constexpr int32_t LastSpare = 18;
}  // namespace WorkImage

// Image kinds of the two source images.
namespace ImageKind {
inline constexpr int32_t Second = 0;
inline constexpr int32_t Height = 1;
}  // namespace ImageKind

class TImArray {
 public:
  TImArray() = default;
  TImArray(const TImArray&) = delete;
  TImArray& operator=(const TImArray&) = delete;
  virtual ~TImArray();

  TImBufValid* Buffer[kWorkImageCount] = {};
  int32_t Count = kWorkImageCount;
  int32_t Tag[kWorkImageCount] = {};
};

TImArray& WorkImages();

// Creates every missing work image (-2 when memory runs out) and sets all tags to 0.
void CreateImageBuffers();
// CreateImageBuffers, then the leveling coordinate system becomes the identity.
void InitWorkImages();
// The image of a slot; -101 outside 0 to 18.
TImBufValid& GetImageBuffer(int32_t slot);

// Copies the height image into slot 1 and the second image into slot 0; a null
// source leaves its slot unchanged.
void SetSrcImages(const TImBuf* height, const TImBuf* second);
// -116 without a height image, -113 for a source of the wrong kind, -121 for a
// second image of another size; -116/-104 for an image whose data does not match
// its sizes.
void CheckSrcImages();

// Tilt angles of the leveling in degrees (Y from step 11, X from step 13).
TdPoint3D& LevTiltAngles();

// The evaluation area found by step 11: world rectangle of the pre-processed image
// and its pixel region.
struct TLevEvalArea {
  TdRect2D Area;
  TRoi Pixels;
};
TLevEvalArea& LevEvalArea();
void ResetLevEvalArea();

// The leveling coordinate system: source-image (global) to leveled (local).
TdCS3D& LevCoordSystem();
// A host may copy it (vrk_IB_GetCoordSystem) from another thread while step 15 or an
// invalidation writes it: the setters and the copy hold LevCoordSystemLock, so the
// copy shows the system before or after a write, never a mix.
std::mutex& LevCoordSystemLock();
TdCS3D GetLevCoordSystem();
void SetLevCoordSystem(const TdCS3D& cs);
void ResetLevCoordSystem();
// A coordinate system at `origin` turned by the current tilt angles.
TdCS3D LevCoordSystemAt(const TdPoint3D& origin);
TdPoint3D LevPointToLeveled(const TdPoint3D& p);
TdPoint3D LevPointToSrc(const TdPoint3D& p);

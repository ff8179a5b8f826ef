#pragma once
// The profile line: a dynamic array of doubles with an optional validity byte per
// sample (0 invalid, anything else valid) and a linear scale on both axes. Sample i
// lies at x = OffsetX + i * ScaleX and stands for the value v * ScaleZ + OffsetZ.
// While ValidEnabled is set and the line has samples, Valid holds Count bytes that
// move with the samples through every copy, insertion and deletion.
//
// Hosts of the vrk_ interface hold lines by pointer: the fields after the base's and
// the virtual operations (the base's 22, then 23 to 40 below) are binary interface.

#include <cstddef>
#include <cstdint>

#include "base/arrays.h"
#include "base/layout_pins.h"

class TdLBuffer : public TArrayBase {
 public:
  TdLBuffer() = default;
  ~TdLBuffer() override;

  void ResetProperties() override;
  void AllocData(int n) override;
  void AllocTemp(int n) override;
  void FreeData() override;
  void FreeTemp() override;
  void CopyToTemp(int src, int dst, int n) override;
  void TempToData() override;
  // Copies samples, validity and scales of another line (-124 for another class).
  void CopyData(const TArrayBase& src) override;
  const char* ClassName() const override;
  int CheckMinCount(int n, bool validOnly) const override;
  bool HasMinCount(int n, bool validOnly) const override;

  // Virtual operations 23 to 40 in their interface order.
  virtual void Fill(int index, int n, double v);
  virtual void FillAll(double v);
  virtual void CheckValid() const;  // -122 without validity array
  virtual void CreateValid(uint8_t v);
  virtual void AllocValid();
  virtual void DeleteValid();
  virtual void SetValidRange(int index, int n, uint8_t v);
  virtual void SetValidAll(uint8_t v);
  virtual void GetValidAr(TBoolAr* dst) const;
  virtual void SetValidAr(const TBoolAr* src);
  virtual void SetScaleX(double v);
  virtual void SetOffsetX(double v);
  virtual void SetScaleZ(double v);
  virtual void SetOffsetZ(double v);
  // Folds ScaleZ (and with withOffset OffsetZ) into the samples; ScaleZ becomes 1.
  virtual void ApplyScaleZ(bool withOffset);
  // Extremes of the samples index .. index + n - 1 that count (all with ignoreValid,
  // else the valid ones); both 0 when none counts. Null outputs fail with -100.
  virtual void GetMinMaxRange(double* min, double* max, int index, int n, bool ignoreValid) const;
  virtual void GetMinMax(double* min, double* max, bool ignoreValid) const;
  // The nearest sample index of x; true when it lies inside the line.
  virtual bool XToIndex(double x, int* index) const;

  double Get(int index) const {
    CheckElement(index);
    return GetData()[index];
  }
  void Set(int index, double v) {
    CheckElement(index);
    GetData()[index] = v;
  }
  // True when the line has no validity array or the sample's byte is not 0.
  bool IsValid(int index) const {
    CheckElement(index);
    return !ValidEnabled || Valid == nullptr || Valid[index] != 0;
  }
  double* GetData() const { return static_cast<double*>(Data); }

  uint8_t* Valid = nullptr;
  uint8_t* TempValid = nullptr;
  bool ValidEnabled = false;
  double OffsetX = 0;
  double OffsetZ = 0;
  double ScaleX = 1.0;
  double ScaleZ = 1.0;

 private:
  // Valid samples when the line has a validity array, else Count.
  int32_t UsableCount() const;
};

// Layout of the x86-64 ABIs of both builds.
SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TdLBuffer, Valid) == 40 && offsetof(TdLBuffer, TempValid) == 48 &&
              offsetof(TdLBuffer, ValidEnabled) == 56 && offsetof(TdLBuffer, OffsetX) == 64 &&
              offsetof(TdLBuffer, OffsetZ) == 72 && offsetof(TdLBuffer, ScaleX) == 80 &&
              offsetof(TdLBuffer, ScaleZ) == 88 && sizeof(TdLBuffer) == 96);
SARVELS_LAYOUT_PINS_END

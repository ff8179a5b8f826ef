/*
 * Checks the plain setting groups of a measurement program apart from any file. One part
 * constructs each group over filled memory to find fields without an initial value; the next
 * compares array sizes and defaults with fixed numbers. The last part runs TFormTypeGroup::Check
 * on groups built by two helpers and compares both the corrected fields and the reported change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <tuple>
#include <typeinfo>

#include "api/meas_program_groups.h"

namespace {

// Constructs a group in memory full of a byte pattern, as members of an object made
// without value-initialisation are: a field without initialiser keeps the pattern
// and makes the group differ from a value-initialised one.
template <class Group>
bool ConstructedOverGarbageEqualsZeroed() {
  // A plain byte array has no alignment suited to Group, and constructing an object at a
  // misaligned address is undefined.
  alignas(Group) unsigned char storage[sizeof(Group)];
  // The pattern must not be zero, or a field without initialiser would look the same as a zeroed
  // one.
  std::memset(storage, 0x5A, sizeof storage);
  // No parentheses or braces after Group: with them, a type without a constructor of its own would
  // be zeroed first and a missing initialiser would go unnoticed.
  Group* group = new (storage) Group;
  const bool equal = *group == Group{};
  // The object lives in a local buffer, so its destructor is called by hand to release what
  // members such as strings hold; delete would try to free the stack.
  group->~Group();
  return equal;
}

// Kept as a function of its own so that a failure prints the name of the group type concerned.
template <class Group>
void ExpectEveryFieldInitialisedOf() {
  EXPECT_TRUE(ConstructedOverGarbageEqualsZeroed<Group>()) << typeid(Group).name();
}

// The fold over the comma operator makes one call per type, from left to right. A failed
// expectation does not stop it, so one run reports all faulty groups.
template <class... Groups>
void ExpectEveryFieldInitialised() {
  (ExpectEveryFieldInitialisedOf<Groups>(), ...);
}

TEST(MeasProgramGroupsTest, EveryFieldHasAnInitialValue) {
  // A new group type is covered only once it is added to this list.
  ExpectEveryFieldInitialised<TInfoGroup, TOptionsGroup, TMeasGroup, TFormTypeGroup, TLocPrepGroup,
                              TRatingGroup, TRadEvalGroup, TFormEvalGroup, TPhaseEvalGroup, TKFactGroup,
                              TContEval1Group>();
}

TEST(MeasProgramGroupsTest, ArrayFieldsHoldTheirElementCounts) {
  const TMeasGroup meas;
  const TLocPrepGroup locPrep;
  const TContEval1Group contEval;
  EXPECT_EQ(meas.BrightnessOfs.size(), 2u);
  EXPECT_EQ(meas.MeasPosAx.size(), 5u);
  EXPECT_EQ(locPrep.ManRegLo.size(), 5u);
  EXPECT_EQ(locPrep.ManRegHi.size(), 5u);
  // The six arrays are walked with one shared index elsewhere, so they have to be equally long.
  for (size_t size : {contEval.calcAbsAng.size(), contEval.AbsAngMode.size(), contEval.calcContAng.size(),
                      contEval.ContAngMode.size(), contEval.calcLen.size(), contEval.LenMode.size()}) {
    EXPECT_EQ(size, 5u);
  }
}

TEST(MeasProgramGroupsTest, DefaultsOfTheInfoOptionsAndMeasGroups) {
  const TInfoGroup info;
  EXPECT_EQ(info.Tag, 1);
  EXPECT_EQ(info.LastChangeDateTime, 0);
  EXPECT_TRUE(info.User.empty() && info.Remarks.empty());

  const TOptionsGroup options;
  // Comparing tuples checks several fields in one statement; the order on both sides must be the
  // same.
  EXPECT_EQ(std::tie(options.hasRadEval, options.hasFormEval, options.hasKFEval, options.hasChipEval),
            std::make_tuple(true, true, true, true));
  EXPECT_FALSE(options.hasPhaseEval);
  EXPECT_TRUE(options.enRecalc);
  EXPECT_EQ(options.BigResID, -1);
  EXPECT_FALSE(options.MainEvalMode);
  EXPECT_EQ(options.EvalOpt, 0);

  const TMeasGroup meas;
  EXPECT_EQ(std::tie(meas.ProGain, meas.CamGain, meas.IlluminantGain, meas.CamShutter),
            std::make_tuple(10, 10, 90, 10000));
  EXPECT_EQ(std::tie(meas.CamShutterTimeBase, meas.CamBrightness, meas.Dynamic), std::make_tuple(1, 1, 0));
  // One negative and one positive ID already satisfy the rule applied on loading, so defaults that
  // are saved come back unchanged.
  EXPECT_EQ(std::tie(meas.StripesID, meas.PatternID), std::make_tuple(-1, 1));
  EXPECT_EQ(std::tie(meas.AFMode, meas.AFProGain, meas.AFCamGain, meas.AFIlluminantGain, meas.AFCamShutter),
            std::make_tuple(0, 10, 10, 90, 10000));
  EXPECT_EQ(meas.AFHorSize, 100.0);
  EXPECT_EQ(meas.AFOffset, 0);
}

TEST(MeasProgramGroupsTest, DefaultsOfTheEvaluationGroups) {
  const TFormTypeGroup formType;
  EXPECT_EQ(formType.CEdgeNumerator, 1.0);
  EXPECT_EQ(formType.CEdgeDenominator, 1.0);
  EXPECT_EQ(std::tie(formType.ChamferAngle, formType.WedgeAngleLo, formType.WedgeAngleHi),
            std::make_tuple(90.0, 15.0, 15.0));
  EXPECT_EQ(formType.Undetectable, -1);

  const TLocPrepGroup locPrep;
  // The borders are fractions, not percent: 0.5 here is what the parameter identifiers show as 50.
  EXPECT_EQ(std::tie(locPrep.LeftBorder, locPrep.RightBorder, locPrep.ReducedZ),
            std::make_tuple(0.5, 0.5, 0.05));
  EXPECT_EQ(locPrep.Area, TdRect2D(0, 0, 0, 0));
  EXPECT_EQ(std::tie(locPrep.Density, locPrep.LineCount, locPrep.CFltLoop), std::make_tuple(1, 0, 1));
  EXPECT_TRUE(locPrep.ContourCorr);
  EXPECT_TRUE(locPrep.isReduceZAuto);
  EXPECT_EQ(locPrep.BallFltRad, 0.005);

  const TRatingGroup rating;
  EXPECT_EQ(rating.ExcludeCount, 0);
  EXPECT_TRUE(rating.hasUserRating);

  const TRadEvalGroup radEval;
  EXPECT_FALSE(radEval.isFixedLength);
  EXPECT_EQ(std::tie(radEval.FitLength, radEval.SearchThres, radEval.FitFormFactor),
            std::make_tuple(10.0, 1.0, 0.0));
  EXPECT_TRUE(radEval.isOuterSearch && radEval.isFullIteration);

  const TFormEvalGroup formEval;
  EXPECT_EQ(std::tie(formEval.FitLength, formEval.NomRad, formEval.NomSemiAxis_A,
                     formEval.UAreaRadDvPosOffset),
            std::make_tuple(0.0, 0.0, 0.0, 0.0));
  EXPECT_FALSE(formEval.useNomRad || formEval.useNomEllipse);
  EXPECT_FALSE(formEval.useLArea || formEval.useUArea || formEval.useUAreaLowLimit);
  EXPECT_EQ(TPhaseEvalGroup{}.Mode, 0);

  const TContEval1Group contEval;
  // Each element is tested by itself, and the index is printed so that a wrong one can be found.
  for (int k = 0; k < kContourElementCount; ++k) {
    EXPECT_FALSE(contEval.calcAbsAng[k] || contEval.calcContAng[k] || contEval.calcLen[k]) << k;
    EXPECT_EQ(std::tie(contEval.AbsAngMode[k], contEval.ContAngMode[k], contEval.LenMode[k]),
              std::make_tuple(0, 0, 0)) << k;
  }
  EXPECT_EQ(std::tie(contEval.HolderTiltHor, contEval.HolderTiltVer), std::make_tuple(0.0, 0.0));

  const TKFactGroup kFact;
  EXPECT_EQ(kFact.BreakOffThres, 0.002);
  EXPECT_EQ(kFact.FixedAngle, 90.0);
  EXPECT_EQ(std::tie(kFact.EvalMode, kFact.RefFlank), std::make_tuple(0, 0));
}

// TFormTypeGroup::Check: a group with the given fields before and after.
struct FormTypeCase {
  // Printed with a failure, as the rows have no other name.
  const char* what;
  TFormTypeGroup before;
  TFormTypeGroup after;
};

// Sets the edge fields alone; the flank fields keep their initial values, so a difference after
// Check comes from the edge rules.
TFormTypeGroup FormType(int32_t edgeType, int32_t subTypeR, int32_t subTypeF, double numerator,
                        double denominator) {
  TFormTypeGroup group;
  group.CEdgeType = edgeType;
  group.CEdgeSubTypeR = subTypeR;
  group.CEdgeSubTypeF = subTypeF;
  group.CEdgeNumerator = numerator;
  group.CEdgeDenominator = denominator;
  return group;
}

// The counterpart for the flank fields, with edge type and ratio left at their initial values.
TFormTypeGroup Flanks(bool splitL, int32_t innerL, int32_t outerL, bool splitH, int32_t innerH,
                      int32_t outerH) {
  TFormTypeGroup group;
  group.isSplitFlank_L = splitL;
  group.FlankTypeI_L = innerL;
  group.FlankTypeO_L = outerL;
  group.isSplitFlank_H = splitH;
  group.FlankTypeI_H = innerH;
  group.FlankTypeO_H = outerH;
  return group;
}

TEST(TFormTypeGroupTest, CheckBringsEveryFieldIntoItsRange) {
  // The edge type is limited first and decides the other limits: 7 becomes 2, and then sub-type R
  // 9 becomes 2. The ratio is rounded to one decimal, and for types 1 and 2 also kept within 1 ..
  // 99.9, so 123.456 ends at 99.9 and 0.5 at 1. Type 0 has no ratio limits: 0.25 becomes 0.3.
  // Outer flank types are limited for split flanks alone.
  const FormTypeCase cases[] = {
      {"edge type 1 limits sub-type R and the ratio", FormType(1, 5, 7, 123.456, 0.5),
       FormType(1, 1, 7, 99.9, 1)},
      {"edge type 1, sub-type below 0", FormType(1, -2, 0, 1, 1), FormType(1, 0, 0, 1, 1)},
      {"edge type 2 limits both sub-types", FormType(2, 3, 2, 1, 1), FormType(2, 2, 1, 1, 1)},
      {"edge type 2, sub-types below 0", FormType(2, -1, -1, 1, 1), FormType(2, 0, 0, 1, 1)},
      {"edge type 0 rounds the ratio without limits", FormType(0, 5, 7, 12.34, 0.25),
       FormType(0, 5, 7, 12.3, 0.3)},
      {"halves go away from zero", FormType(0, 0, 0, -0.25, 2.25), FormType(0, 0, 0, -0.3, 2.3)},
      {"edge type above 2", FormType(7, 9, 0, 150, 1.04), FormType(2, 2, 0, 99.9, 1.0)},
      {"edge type below 0", FormType(-3, 0, 0, 0, 1), FormType(0, 0, 0, 0, 1)},
      {"inner flank types; outer ones of unsplit flanks stay", Flanks(false, -1, 5, false, 2, -4),
       Flanks(false, 0, 5, false, 1, -4)},
      {"outer flank types of split flanks", Flanks(true, 0, 5, true, 1, -4), Flanks(true, 0, 1, true, 1, 0)},
  };
  for (const FormTypeCase& c : cases) {
    TFormTypeGroup group = c.before;
    // Each row contains at least one value that has to change, so true is expected throughout.
    EXPECT_TRUE(group.Check()) << c.what;
    EXPECT_EQ(group, c.after) << c.what;
  }
}

TEST(TFormTypeGroupTest, CheckReportsNoChangeForValuesInRange) {
  TFormTypeGroup group;
  EXPECT_FALSE(group.Check());
  EXPECT_EQ(group, TFormTypeGroup());
  // Values right at the limits and with one decimal must come out of the rounding as the identical
  // double; the smallest deviation would count as a change.
  group = FormType(2, 2, 1, 99.9, 12.5);
  EXPECT_FALSE(group.Check());
  // Ten times the ratio overflows: the value has no decimals to round and stays.
  group = FormType(0, 0, 0, 1e308, -1e308);
  // 1e308 * 10 is above the largest double, so rounding by way of tenths would give infinity.
  EXPECT_FALSE(group.Check());
  EXPECT_EQ(group.CEdgeNumerator, 1e308);
  EXPECT_EQ(group.CEdgeDenominator, -1e308);
}

}  // namespace

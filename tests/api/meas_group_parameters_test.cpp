/*
 * Checks access to the fields of a TMeasGroup by numeric identifier: 11 to 16 are integers, 17 is
 * a text. Setters and getters answer Done or Refused, and a refused call leaves both the group and
 * the caller's variable unchanged. No value is checked for its range.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "api/meas_group_parameters.h"

namespace {

TEST(MeasGroupParametersTest, IdentifiersElevenToSixteenNameTheirFields) {
  TMeasGroup meas;
  // Each identifier gets its own value, 111 to 116, so two swapped fields would show up below.
  for (int32_t id = 11; id <= 16; ++id) EXPECT_EQ(SetMeasGroupInt(meas, id, 100 + id), ParameterCode::Done);
  EXPECT_EQ(meas.CamBrightness, 111);
  EXPECT_EQ(meas.Dynamic, 112);
  EXPECT_EQ(meas.CamGain, 113);
  EXPECT_EQ(meas.CamShutter, 114);
  EXPECT_EQ(meas.CamShutterTimeBase, 115);
  EXPECT_EQ(meas.ProGain, 116);
  for (int32_t id = 11; id <= 16; ++id) {
    int32_t value = 0;
    EXPECT_EQ(GetMeasGroupInt(meas, id, &value), ParameterCode::Done);
    EXPECT_EQ(value, 100 + id);
  }
}

TEST(MeasGroupParametersTest, IntsAreStoredWithoutAnyCheck) {
  TMeasGroup meas;
  int32_t value = 0;
  ASSERT_EQ(GetMeasGroupInt(meas, 14, &value), ParameterCode::Done);
  EXPECT_EQ(value, 10000);  // the group's default
  EXPECT_EQ(SetMeasGroupInt(meas, 16, -5), ParameterCode::Done);
  EXPECT_EQ(meas.ProGain, -5);
  // Even the lowest 32-bit value is stored as given, so code that uses these fields cannot rely on
  // a range.
  EXPECT_EQ(SetMeasGroupInt(meas, 14, std::numeric_limits<int32_t>::min()), ParameterCode::Done);
  EXPECT_EQ(meas.CamShutter, std::numeric_limits<int32_t>::min());
}

TEST(MeasGroupParametersTest, OtherIdentifiersAreRefused) {
  TMeasGroup meas;
  const TMeasGroup before = meas;
  // 17 is refused here because it names a text, and its neighbours 10 and 18 mark the ends of the
  // range.
  for (int32_t id : {10, 17, 18, 21, 0, -11}) {
    int32_t value = 42;
    EXPECT_EQ(SetMeasGroupInt(meas, id, 7), ParameterCode::Refused) << id;
    EXPECT_EQ(GetMeasGroupInt(meas, id, &value), ParameterCode::Refused) << id;
    EXPECT_EQ(value, 42);
  }
  // A valid identifier with a null target is refused too.
  EXPECT_EQ(GetMeasGroupInt(meas, 11, nullptr), ParameterCode::Refused);
  EXPECT_EQ(meas, before);
}

TEST(MeasGroupParametersTest, IdentifierSeventeenIsTheMeasTypeName) {
  TMeasGroup meas;
  ASSERT_NE(MeasGroupText(meas, 17), nullptr);
  EXPECT_EQ(*MeasGroupText(meas, 17), "");
  EXPECT_EQ(SetMeasGroupText(meas, 17, "Cutter A"), ParameterCode::Done);
  EXPECT_EQ(meas.MeasTypeName, "Cutter A");
  // The pointer leads to the field itself, not to a copy, so it shows later changes of the group.
  EXPECT_EQ(MeasGroupText(meas, 17), &meas.MeasTypeName);

  EXPECT_EQ(SetMeasGroupText(meas, 18, "x"), ParameterCode::Refused);
  EXPECT_EQ(SetMeasGroupText(meas, 16, "x"), ParameterCode::Refused);
  EXPECT_EQ(MeasGroupText(meas, 18), nullptr);
  EXPECT_EQ(meas.MeasTypeName, "Cutter A");
  // The refused 18 and 16 must not have ended up in one of the group's other texts.
  EXPECT_TRUE(meas.MSubTypeName.empty() && meas.IlumFieldName.empty());

  // Texts are kept whole, whatever their length or bytes.
  const std::string longText(100000, '\xE4');
  EXPECT_EQ(SetMeasGroupText(meas, 17, longText), ParameterCode::Done);
  EXPECT_EQ(meas.MeasTypeName, longText);
  EXPECT_EQ(SetMeasGroupText(meas, 17, ""), ParameterCode::Done);
  EXPECT_TRUE(meas.MeasTypeName.empty());
}

}  // namespace

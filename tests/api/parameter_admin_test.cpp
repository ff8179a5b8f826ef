/*
 * Exercises reading and writing of evaluation parameters through numeric identifiers. A table
 * gives the family, initial value, range and an inside value for each ordinary identifier, and the
 * tests walk it with the fixture's Set and Get, which choose the matching call by family. The
 * admin object works on the parameter set it points to, so a test can check either what the host
 * reads or what is stored, and the two may use different units. Identifiers 500 and 571 follow
 * rules of their own and are tested separately, as are refusals for wrong families, unknown
 * identifiers, a missing set and null outputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "api/evaluation_par.h"
#include "api/parameter_admin.h"
#include "api/parameter_ids.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Used in the table as a real bound, unlike infinity: an infinite input ends at this value, while
// for an identifier with an infinite bound it is refused.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// The order matters: the enumerators serve as indexes 0, 1 and 2 into the arrays of
// IdentifierCountsPerFamily.
enum class Family { Bool, Int, Float };

// The identifiers of the parameter set as the host sees them, in the host's units:
// the value read before anything is set, the range a set value ends in (infinite
// where the identifier has no bound), and a value inside that range.
struct IdCase {
  int32_t id;
  Family family;
  // Values of all three families are held as double, which represents each int32_t exactly; a flag
  // is 0 or 1.
  double initial;
  double low;
  double high;
  // Differs from the initial value in each row, so reading it back proves that the setter had an
  // effect.
  double inside;
};

// The inside value is the opposite of the initial one, the only other value a flag can take.
constexpr IdCase kBool(int32_t id, bool initial) {
  return {id, Family::Bool, initial ? 1.0 : 0.0, 0, 1, initial ? 0.0 : 1.0};
}
constexpr IdCase kInt(int32_t id, double initial, double low, double high, double inside) {
  return {id, Family::Int, initial, low, high, inside};
}
constexpr IdCase kFloat(int32_t id, double initial, double low, double high, double inside) {
  return {id, Family::Float, initial, low, high, inside};
}

// The identifiers listed here plus 500 and 571 must be exactly those the getters serve, which
// IdentifierCountsPerFamily checks. A new identifier therefore needs a row here and new counts
// there.
const IdCase kIdCases[] = {
    kInt(21, 100, 1, kInf, 7),  // below 1 becomes 1
    kInt(31, 21, -kInf, kInf, 63),
    kInt(501, 0, 0, 1, 1), kInt(502, 0, 0, 1, 1), kInt(503, 0, 0, 1, 1), kInt(504, 0, 0, 1, 1),
    kBool(505, false), kBool(506, false), kBool(507, false),
    kInt(508, -1, -1, 4, 3),
    kFloat(509, 90, -kInf, kInf, 30), kFloat(510, 15, -kInf, kInf, 3), kFloat(511, 15, -kInf, kInf, 70),
    kBool(521, false), kBool(522, false), kBool(523, false),
    kFloat(524, 0, -kInf, kInf, 1.5), kFloat(525, 0, -kInf, kInf, -1.5),
    kBool(526, false), kBool(527, false), kBool(528, false),
    kFloat(529, 0.05, -kInf, kInf, 0.2),
    kFloat(541, 50, -100, 100, -50), kFloat(542, 50, -100, 100, 25),  // percent of -1 .. 1
    kBool(543, true),
    kInt(551, 0, 0, kInf, 5),  // negative values become 0
    kBool(561, true),
    kFloat(562, 0.01, -kInf, kInf, 0.02),
    kInt(563, 0, -5, 5, -2),  // fifths of -1 .. 1
    kFloat(572, 0.05, -kInf, kInf, 0.1),
    kFloat(573, 0.05, -kInf, kInf, 0.07), kFloat(574, 0.03, -kInf, kInf, 0.02),
    kFloat(575, 0, kLowest, 0, -3.5), kFloat(576, 0, kLowest, 0, -0.25),
    kFloat(577, 0, 0, kHighest, 3.5), kFloat(578, 0, 0, kHighest, 0.25),
    kInt(581, 0, 0, 1, 1), kInt(582, 0, 0, 1, 1),
    kBool(583, false), kBool(584, false),
    kFloat(585, 0.002, 0.0001, 100, 0.5), kFloat(586, 90, 10, 170, 45),
    kFloat(587, 0, -kInf, kInf, 0.1), kFloat(588, 0, -kInf, kInf, 0.2), kFloat(589, 0, -kInf, kInf, 0.3),
    kFloat(590, 0, -kInf, kInf, 0.4), kFloat(591, 0, -kInf, kInf, -2), kFloat(592, 0, -kInf, kInf, 2),
    kBool(601, false), kBool(602, false), kBool(603, false), kBool(604, false), kBool(605, false),
    kInt(609, 0, -1, 4, -1),
    kBool(611, false), kBool(612, false), kBool(613, false), kBool(614, false), kBool(615, false),
    kBool(621, false), kBool(622, false), kBool(623, false),
};
// 500 (edge type) and 571 (nominal shape) refuse or combine values; they have tests of
// their own.
constexpr int32_t kSpecialIntIds[] = {500, 571};

class ParameterAdminTest : public ::testing::Test {
 protected:
  // Read directly where the stored form matters, for example 0.5 behind a host value of 50
  // percent.
  TSarvelsEvaluationPar set_;
  // Holds a pointer to the set and no copy; one test redirects it to another set through
  // EvaluationPar.
  TSarvelsParameterAdmin admin_{&set_};

  // The table's double is turned into the type of the family: anything but 0 counts as true, and
  // integers are cast, so rows of the Int family need whole numbers within int32_t.
  int32_t Set(Family family, int32_t id, double value) {
    switch (family) {
      case Family::Bool: return admin_.SetBool(id, value != 0);
      case Family::Int: return admin_.SetInt(id, static_cast<int32_t>(value));
      case Family::Float: return admin_.SetFloat(id, value);
    }
    return 1;
  }
  // The value read through the family's getter; NaN when the getter refuses.
  double Get(Family family, int32_t id) {
    bool b = false;
    int32_t i = 0;
    double d = 0;
    switch (family) {
      // The flag is widened to double by the conditional expression, so true reads as 1 and can be
      // compared with the table.
      case Family::Bool: return admin_.GetBool(id, &b) == ParameterCode::Done ? b : kNaN;
      case Family::Int: return admin_.GetInt(id, &i) == ParameterCode::Done ? i : kNaN;
      case Family::Float: return admin_.GetFloat(id, &d) == ParameterCode::Done ? d : kNaN;
    }
    return kNaN;
  }
  int32_t GetInt(int32_t id) {
    // A refused read leaves -77, which no test expects. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    int32_t value = -77;
    EXPECT_EQ(admin_.GetInt(id, &value), ParameterCode::Done) << id;
    return value;
  }
  double GetFloat(int32_t id) {
    double value = -77;
    EXPECT_EQ(admin_.GetFloat(id, &value), ParameterCode::Done) << id;
    return value;
  }
};

TEST_F(ParameterAdminTest, IdentifierCountsPerFamily) {
  std::set<int32_t> served[3];
  // Probes the range by calling all three getters for each identifier; NaN stands for a refusal,
  // which works because no parameter starts out as NaN.
  for (int32_t id = -10; id <= 2000; ++id) {
    for (Family family : {Family::Bool, Family::Int, Family::Float}) {
      if (!std::isnan(Get(family, id))) served[static_cast<int>(family)].insert(id);
    }
  }
  EXPECT_EQ(served[0].size(), 26u);
  EXPECT_EQ(served[1].size(), 14u);
  EXPECT_EQ(served[2].size(), 24u);
  // The sum of the three families: 26 + 14 + 24.
  EXPECT_EQ(kParameterSetIdCount, 64);
  EXPECT_EQ(kMeasGroupIdCount, 7);

  std::set<int32_t> expected[3];
  for (const IdCase& c : kIdCases) expected[static_cast<int>(c.family)].insert(c.id);
  // The two identifiers outside the table both belong to the integer family.
  expected[1].insert(std::begin(kSpecialIntIds), std::end(kSpecialIntIds));
  for (int f = 0; f < 3; ++f) EXPECT_EQ(served[f], expected[f]) << "family " << f;
}

TEST_F(ParameterAdminTest, ConstantsNameTheirIdentifiers) {
  // The numbers are what a host passes, so renumbering a constant would break callers even where
  // the code still compiles.
  EXPECT_EQ(SARVEL_PID_CamBrightness, 11);
  EXPECT_EQ(SARVEL_PID_ProGain, 16);
  EXPECT_EQ(SARVEL_PID_MeasTypeName, 17);
  EXPECT_EQ(SARVEL_PID_LineCount, 21);
  EXPECT_EQ(SARVEL_PID_EvalOpt, 31);
  EXPECT_EQ(SARVEL_PID_LeftBorder, 541);
  EXPECT_EQ(SARVEL_PID_FitFormFactor, 563);
  EXPECT_EQ(SARVEL_PID_NomShape, 571);
  EXPECT_EQ(SARVEL_PID_AbsAngMode_0, 609);
  EXPECT_EQ(SARVEL_PID_calcLen_3, 623);
}

TEST_F(ParameterAdminTest, DefaultsAsTheHostReadsThem) {
  for (const IdCase& c : kIdCases) EXPECT_EQ(Get(c.family, c.id), c.initial) << c.id;
  EXPECT_EQ(GetInt(500), 0);
  // Neither shape flag is set at the start, and that reads as 0 just like the radius.
  EXPECT_EQ(GetInt(571), 0);
}

TEST_F(ParameterAdminTest, ValuesInsideTheRangeComeBackUnchanged) {
  for (const IdCase& c : kIdCases) {
    ASSERT_EQ(Set(c.family, c.id, c.inside), ParameterCode::Done) << c.id;
    // Compared without tolerance, so conversions such as percent to fraction and back have to be
    // exact for the inside values.
    EXPECT_EQ(Get(c.family, c.id), c.inside) << c.id;
  }
}

TEST_F(ParameterAdminTest, IntegersBeyondTheRangeEndAtItsBounds) {
  for (const IdCase& c : kIdCases) {
    if (c.family != Family::Int) continue;
    ASSERT_EQ(admin_.SetInt(c.id, kIntMin), ParameterCode::Done) << c.id;
    // An infinite bound in the table means no limit, so the extreme integer itself must come back.
    // Identifier 21 turns the minimum into 1 but keeps the maximum.
    EXPECT_EQ(Get(c.family, c.id), std::isinf(c.low) ? kIntMin : c.low) << c.id;
    ASSERT_EQ(admin_.SetInt(c.id, kIntMax), ParameterCode::Done) << c.id;
    EXPECT_EQ(Get(c.family, c.id), std::isinf(c.high) ? kIntMax : c.high) << c.id;
  }
}

TEST_F(ParameterAdminTest, DoublesBeyondTheRangeEndAtItsBounds) {
  for (const IdCase& c : kIdCases) {
    if (c.family != Family::Float) continue;
    ASSERT_EQ(admin_.SetFloat(c.id, -1e300), ParameterCode::Done) << c.id;
    // The larger of the two is right for each kind of bound: 577 gives 0, 575 keeps -1e300 because
    // its bound lies even lower, and an unbounded identifier keeps it as well.
    EXPECT_EQ(Get(c.family, c.id), std::max(c.low, -1e300)) << c.id;
    ASSERT_EQ(admin_.SetFloat(c.id, 1e300), ParameterCode::Done) << c.id;
    EXPECT_EQ(Get(c.family, c.id), std::min(c.high, 1e300)) << c.id;
  }
}

TEST_F(ParameterAdminTest, NonFiniteDoublesAreStoppedByLimitsOrRefused) {
  for (const IdCase& c : kIdCases) {
    if (c.family != Family::Float) continue;
    // Sets a known value first, so a refusal can be seen to leave it in place.
    ASSERT_EQ(admin_.SetFloat(c.id, c.inside), ParameterCode::Done);
    EXPECT_EQ(admin_.SetFloat(c.id, kNaN), ParameterCode::Refused) << c.id;
    EXPECT_EQ(Get(c.family, c.id), c.inside) << c.id;
    for (double bound : {c.low, c.high}) {
      // Takes the infinity on the side of the bound under test: negative for the low one, positive
      // for the high one.
      const double infinity = std::copysign(kInf, bound == c.low ? -1.0 : 1.0);
      const int32_t code = admin_.SetFloat(c.id, infinity);
      // With no bound on that side nothing can stop the infinity, so it is refused and the old
      // value stays. Otherwise it ends at the bound, as for 541, where positive infinity gives
      // 100.
      if (std::isinf(bound)) {
        EXPECT_EQ(code, ParameterCode::Refused) << c.id;
        EXPECT_EQ(Get(c.family, c.id), c.inside) << c.id;
      } else {
        EXPECT_EQ(code, ParameterCode::Done) << c.id;
        EXPECT_EQ(Get(c.family, c.id), bound) << c.id;
        // Back to the inside value, because the next round expects it if the other side is
        // refused.
        admin_.SetFloat(c.id, c.inside);
      }
    }
  }
}

TEST_F(ParameterAdminTest, EachIdentifierAddressesItsOwnMember) {
  std::vector<IdCase> cases(std::begin(kIdCases), std::end(kIdCases));
  // The two special identifiers join in with rows made for this test, using values they accept.
  cases.push_back(kInt(500, 0, 0, 2, 2));
  cases.push_back(kInt(571, 0, 0, 1, 1));
  for (const IdCase& changed : cases) {
    // A new set in each round keeps earlier changes out. Setting one identifier and reading all
    // others finds any two that share a member.
    TSarvelsEvaluationPar set;
    admin_.EvaluationPar = &set;
    ASSERT_EQ(Set(changed.family, changed.id, changed.inside), ParameterCode::Done) << changed.id;
    for (const IdCase& other : cases) {
      if (other.id == changed.id) continue;
      EXPECT_EQ(Get(other.family, other.id), other.initial)
          << "setting " << changed.id << " changed " << other.id;
    }
  }
}

TEST_F(ParameterAdminTest, ElementIdentifiersReachTheirElements) {
  // Values are set by number and then looked up in the members, which catches identifiers that are
  // swapped consistently in getter and setter; the tests through Get alone would not notice.
  admin_.SetBool(561, false);
  admin_.SetBool(527, true);
  admin_.SetBool(601, true);
  admin_.SetBool(605, true);
  admin_.SetBool(612, true);
  admin_.SetBool(621, true);
  admin_.SetBool(623, true);
  admin_.SetInt(609, 3);
  admin_.SetFloat(562, 0.25);
  admin_.SetFloat(575, -1);
  admin_.SetFloat(578, 2);
  EXPECT_FALSE(set_.notFixedLength.Value);
  EXPECT_TRUE(set_.isReduceZAuto.Value);
  EXPECT_TRUE(set_.calcAbsAng[0].Value && set_.calcAbsAng[4].Value);
  EXPECT_FALSE(set_.calcAbsAng[1].Value || set_.calcAbsAng[2].Value || set_.calcAbsAng[3].Value);
  EXPECT_TRUE(set_.calcContAng[1].Value);
  EXPECT_TRUE(set_.calcLen[1].Value && set_.calcLen[3].Value);
  // The length flags are numbered from 621 for element 1, unlike the absolute angles, which start
  // with 601 for element 0. Elements 0 and 4 have no identifier: 620 and 624 are refused.
  EXPECT_FALSE(set_.calcLen[0].Value || set_.calcLen[2].Value || set_.calcLen[4].Value);
  EXPECT_EQ(set_.AbsAngMode[0].Value, 3);
  EXPECT_EQ(set_.AbsAngMode[1].Value, 0);
  EXPECT_EQ(set_.FitLength.Value, 0.25);
  EXPECT_EQ(set_.LAreaLoPos.Value, -1);
  EXPECT_EQ(set_.UAreaHiPos.Value, 2);
}

TEST_F(ParameterAdminTest, PercentValuesAreStoredAsFractions) {
  EXPECT_EQ(admin_.SetFloat(541, 50), ParameterCode::Done);
  EXPECT_EQ(set_.LeftBorder.Value, 0.5);
  EXPECT_EQ(admin_.SetFloat(542, 150), ParameterCode::Done);
  EXPECT_EQ(set_.RightBorder.Value, 1.0);  // 150 % limited to 1
  EXPECT_EQ(GetFloat(542), 100.0);
  // Written past the setter to check the reading direction by itself: -0.25 * 100 = -25.
  set_.LeftBorder.Value = -0.25;
  EXPECT_EQ(GetFloat(541), -25.0);
}

TEST_F(ParameterAdminTest, FitFormFactorScaleMapsFifthsOntoMinusOneToOne) {
  for (int32_t fifths = -5; fifths <= 5; ++fifths) {
    ASSERT_EQ(admin_.SetInt(563, fifths), ParameterCode::Done);
    // The stored value is a fifth of the host's number, for example -2 / 5 = -0.4.
    EXPECT_EQ(set_.FitFormFactor.Value, fifths / 5.0) << fifths;
    EXPECT_EQ(GetInt(563), fifths);
  }
  admin_.SetInt(563, -5);
  EXPECT_EQ(set_.FitFormFactor.Value, -1.0);
  admin_.SetInt(563, 7);
  EXPECT_EQ(set_.FitFormFactor.Value, 1.0);
  // 7 was limited to the top of the scale, so it reads back as 5.
  EXPECT_EQ(GetInt(563), 5);
  // Reading truncates toward zero.
  const std::pair<double, int32_t> reads[] = {{-0.5, -2}, {0.5, 2}, {0.99, 4}, {-0.99, -4}, {0.1, 0}};
  for (auto [stored, read] : reads) {
    // Such in-between values cannot come from the setter, so they are stored directly. 0.99 * 5 =
    // 4.95 reads as 4, and -0.5 * 5 = -2.5 reads as -2.
    set_.FitFormFactor.Value = stored;
    EXPECT_EQ(GetInt(563), read) << stored;
  }
}

TEST_F(ParameterAdminTest, SettersThatRaiseLowValues) {
  // These setters answer Done although they store another value than the one given; a host that
  // needs the real value has to read it back.
  EXPECT_EQ(admin_.SetInt(21, 0), ParameterCode::Done);
  EXPECT_EQ(set_.LineCount.Value, 1);
  EXPECT_EQ(admin_.SetInt(551, -3), ParameterCode::Done);
  EXPECT_EQ(set_.ExcludeCount.Value, 0);
  EXPECT_EQ(admin_.SetFloat(586, 5.0), ParameterCode::Done);
  EXPECT_EQ(set_.FixedAngle.Value, 10.0);
  EXPECT_EQ(admin_.SetFloat(585, 0.0), ParameterCode::Done);
  EXPECT_EQ(set_.BreakOffThres.Value, 0.0001);
}

TEST_F(ParameterAdminTest, EdgeTypeAcceptsOnlyZeroAndTwo) {
  EXPECT_EQ(admin_.SetInt(500, 2), ParameterCode::Done);
  EXPECT_EQ(set_.CEdgeType.Value, 2);
  // 1 lies between the two accepted values and is refused all the same. Here a wrong value is not
  // moved to a bound, and the stored 2 stays.
  for (int32_t refused : {1, -1, 3, kIntMin, kIntMax}) {
    EXPECT_EQ(admin_.SetInt(500, refused), ParameterCode::Refused) << refused;
    EXPECT_EQ(GetInt(500), 2);
  }
  EXPECT_EQ(admin_.SetInt(500, 0), ParameterCode::Done);
  EXPECT_EQ(GetInt(500), 0);
}

TEST_F(ParameterAdminTest, NominalShapeKeepsItsFlagsExclusive) {
  EXPECT_EQ(admin_.SetInt(571, 0), ParameterCode::Done);
  EXPECT_TRUE(set_.useNomRad.Value);
  EXPECT_FALSE(set_.useNomEllipse.Value);
  EXPECT_EQ(GetInt(571), 0);
  // Any number other than 0 selects the ellipse, negative ones included, and reads back as 1.
  for (int32_t ellipse : {3, 1, -1, kIntMin}) {
    EXPECT_EQ(admin_.SetInt(571, ellipse), ParameterCode::Done);
    EXPECT_FALSE(set_.useNomRad.Value);
    EXPECT_TRUE(set_.useNomEllipse.Value);
    EXPECT_EQ(GetInt(571), 1);
  }
  // Both flags set, as a program file may hold them: reading keeps the radius.
  set_.useNomRad.Value = true;
  EXPECT_EQ(GetInt(571), 0);
  // Reading is not free of side effects here: the getter clears the ellipse flag when it finds
  // both set.
  EXPECT_FALSE(set_.useNomEllipse.Value);
  // Neither set: 0, and both stay clear.
  set_.useNomRad.Value = false;
  EXPECT_EQ(GetInt(571), 0);
  EXPECT_FALSE(set_.useNomRad.Value || set_.useNomEllipse.Value);
}

TEST_F(ParameterAdminTest, OtherFamiliesRefuseAnIdentifier) {
  std::vector<IdCase> cases(std::begin(kIdCases), std::end(kIdCases));
  cases.push_back(kInt(500, 0, 0, 2, 2));
  cases.push_back(kInt(571, 0, 0, 1, 1));
  for (const IdCase& c : cases) {
    for (Family family : {Family::Bool, Family::Int, Family::Float}) {
      if (family == c.family) continue;
      // 1 would be acceptable as a value, so the refusal comes from the family alone.
      EXPECT_EQ(Set(family, c.id, 1), ParameterCode::Refused) << c.id;
      EXPECT_TRUE(std::isnan(Get(family, c.id))) << c.id;
    }
    // Reading through the right family shows that the refused setters changed nothing.
    EXPECT_EQ(Get(c.family, c.id), c.initial) << c.id;
  }
}

TEST_F(ParameterAdminTest, UnknownIdentifiersAreRefusedWithoutWriting) {
  // The extremes, neighbours of served ranges and gaps inside them. 11, 16 and 17 have named
  // constants but are not served by this class.
  for (int32_t id : {kIntMin, -1, 0, 11, 16, 17, 18, 22, 499, 512, 600, 606, 610, 620, 624, 999, kIntMax}) {
    // Start values that a refused getter must leave alone; they are compared after the calls.
    bool b = true;
    int32_t i = 42;
    double d = 4.5;
    EXPECT_EQ(admin_.SetBool(id, true), ParameterCode::Refused) << id;
    EXPECT_EQ(admin_.SetInt(id, 1), ParameterCode::Refused) << id;
    EXPECT_EQ(admin_.SetFloat(id, 1), ParameterCode::Refused) << id;
    EXPECT_EQ(admin_.GetBool(id, &b), ParameterCode::Refused) << id;
    EXPECT_EQ(admin_.GetInt(id, &i), ParameterCode::Refused) << id;
    EXPECT_EQ(admin_.GetFloat(id, &d), ParameterCode::Refused) << id;
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(d, 4.5);
  }
}

TEST_F(ParameterAdminTest, WithoutParameterSetEveryOperationAnswersMinusTwo) {
  TSarvelsParameterAdmin admin;
  bool b = true;
  int32_t i = 42;
  double d = 4.5;
  // The identifiers used here are valid ones of their families, so the missing set is the only
  // reason for the answer.
  EXPECT_EQ(admin.SetBool(505, true), ParameterCode::NoParameterSet);
  EXPECT_EQ(admin.SetInt(21, 5), ParameterCode::NoParameterSet);
  EXPECT_EQ(admin.SetFloat(509, 5), ParameterCode::NoParameterSet);
  EXPECT_EQ(admin.GetBool(505, &b), ParameterCode::NoParameterSet);
  EXPECT_EQ(admin.GetInt(21, &i), ParameterCode::NoParameterSet);
  EXPECT_EQ(admin.GetFloat(509, &d), ParameterCode::NoParameterSet);
  EXPECT_TRUE(b);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(d, 4.5);
}

TEST_F(ParameterAdminTest, NullOutputIsRefusedWithoutSideEffect) {
  // With both flags set a successful read of 571 would clear the ellipse flag. That it stays set
  // shows that the output pointer is checked before the flags are touched.
  set_.useNomRad.Value = true;
  set_.useNomEllipse.Value = true;
  EXPECT_EQ(admin_.GetInt(571, nullptr), ParameterCode::Refused);
  EXPECT_TRUE(set_.useNomEllipse.Value);
  EXPECT_EQ(admin_.GetBool(505, nullptr), ParameterCode::Refused);
  EXPECT_EQ(admin_.GetFloat(509, nullptr), ParameterCode::Refused);
}

}  // namespace

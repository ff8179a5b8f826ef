/*
 * Builds one fully populated set of program groups from fixed values, for tests that need
 * recognisable settings. Neighbouring fields mostly hold different numbers, so a swapped or
 * dropped field shows up in a comparison.
 */
#include "support/program_groups.h"

ProgramGroups FullProgramGroups() {
  ProgramGroups g;
  g.Info = {.Tag = 7, .LastChangeDateTime = 45123.5, .User = "Inspector A", .Remarks = "Insert CNMG; ground edge"};

  g.Options.hasRadEval = false;
  g.Options.hasFormEval = false;
  g.Options.hasKFEval = false;
  g.Options.hasChipEval = false;
  g.Options.hasPhaseEval = true;
  g.Options.enRecalc = false;
  g.Options.BigResID = 12;
  g.Options.MainEvalMode = true;
  g.Options.EvalOpt = 45;

  TMeasGroup& m = g.Meas;
  m.MeasTypeName = "Cutting insert";
  m.MSubTypeName = "CNMG";
  m.IlumFieldName = "Ring light";
  m.ProGain = 11;
  m.CamGain = 12;
  m.IlluminantGain = 91;
  m.CamShutter = 20000;
  m.CamShutterTimeBase = 2;
  m.CamBrightness = 3;
  m.Dynamic = 4;
  m.BrightnessOfs = {-6, 8};
  m.StripesID = -3;
  m.PatternID = 7;
  // These fractions are exact in binary, so they survive even a pass through float unchanged;
  // values such as 0.02 further down would not.
  m.MeasPosAx = {1.5, -2.25, 3.125, 40, -0.5};
  m.AFMode = 5;
  // Each AF setting differs from its counterpart above, for example gain 13 against 11, so the two
  // sets can't be confused unnoticed.
  m.AFProGain = 13;
  m.AFCamGain = 14;
  m.AFIlluminantGain = 92;
  m.AFCamShutter = 30000;
  m.AFHorSize = 250.5;
  m.AFOffset = -1.75;

  TFormTypeGroup& f = g.FormType;
  f.CEdgeType = 2;
  f.CEdgeSubTypeR = 2;
  f.CEdgeSubTypeF = 1;
  f.CEdgeNumerator = 12.5;
  f.CEdgeDenominator = 3.5;
  f.NamingType = 3;
  f.isSplitFlank_L = true;
  f.isSplitFlank_H = true;
  // All four share the value 1, so a mix-up among them would not show.
  f.FlankTypeI_L = f.FlankTypeO_L = f.FlankTypeI_H = f.FlankTypeO_H = 1;
  f.ChamferAngle = 45.5;
  f.WedgeAngleLo = 12.25;
  f.WedgeAngleHi = 17.75;
  f.ForceLevelOnFlanks = true;
  f.Undetectable = 3;

  TLocPrepGroup& l = g.LocPrep;
  l.Area = TdRect2D(-1.25, 2.5, 3.0625, 4.5);
  l.Density = 2;
  l.LineCount = 150;
  l.ContourCorr = false;
  l.FitLength = 0.02;
  l.FilterXSearch = 0.03;
  l.FilterYSearch = 0.04;
  l.FilterXCalc = 0.05;
  l.FilterYCalc = 0.06;
  l.CFltType = 3;
  l.CFltLoop = 4;
  l.CutLenL = 0.7;
  l.CutLenU = 0.8;
  // The left border lies right of the right one. These are plain stored values, and nothing here
  // puts them in order.
  l.LeftBorder = 0.25;
  l.RightBorder = -0.75;
  l.isReduceZ = true;
  l.ReducedZ = 0.17;
  l.LoFlt = 0.09;
  l.FltType = 5;
  l.BallFltRad = 0.0125;
  l.isReduceZAuto = false;
  l.SkipLeveling = l.isFixedLevelingX = l.isFixedLevelingY = true;
  l.FixedLevelingX = 1.5;
  l.FixedLevelingY = -2.5;
  l.InvertZProf = l.useManCont = true;
  // The first decimal tells the region and the second the position: 0.23 is the third value of
  // ManRegHi.
  l.ManRegLo = {0.11, 0.12, 0.13, 0.14, 0.15};
  l.ManRegHi = {0.21, 0.22, 0.23, 0.24, 0.25};

  // Designated initialisers must follow the members' declaration order, and members left out take
  // their defaults.
  g.Rating = {.ExcludeCount = 3, .hasUserRating = false};
  g.RadEval = {.isFixedLength = true, .FitLength = 0.035, .SearchThres = 0.0025, .isOuterSearch = false,
               .FitFormFactor = 0.4, .isFullIteration = false};

  TFormEvalGroup& e = g.FormEval;
  e.FitLength = 0.045;
  e.useNomRad = e.useLArea = e.useLAreaLowLimit = e.useUArea = e.useUAreaLowLimit = e.useNomEllipse = true;
  e.NomRad = 0.055;
  e.LAreaYPos = -0.3;
  e.LAreaSize = -0.2;
  e.LAreaLowLimit = 0.01;
  e.LAreaDvPos = 0.02;
  e.UAreaYPos = 0.15;
  e.UAreaSize = 0.35;
  e.UAreaLowLimit = 0.03;
  e.UAreaDvPos = 0.04;
  e.NomAngle = 85.5;
  e.NomSemiAxis_A = 0.065;
  e.NomSemiAxis_B = 0.025;
  e.LAreaDvPosOffset = 0.005;
  e.LAreaRadDvPosOffset = 0.006;
  e.UAreaDvPosOffset = 0.007;
  e.UAreaRadDvPosOffset = 0.008;

  g.PhaseEval.Mode = 2;
  g.KFact = {.BreakOffThres = 0.004, .EvalMode = 1, .RefFlank = 1, .FixedAngle = 95.5, .UseManRanges = true,
             .ManStartL1 = 0.1, .ManEndL1 = 0.2, .ManStartL3 = 0.3, .ManEndL3 = 0.4};

  TContEval1Group& c = g.ContEval1;
  c.calcAbsAng = {true, true, true, true, true};
  // No two of the three mode arrays are equal, so exchanging whole arrays is noticed; the flag
  // arrays are all true and can't reveal that.
  c.AbsAngMode = {2, -1, 3, 4, 1};
  c.calcContAng = {true, true, true, true, true};
  c.ContAngMode = {1, 2, 3, 4, 2};
  c.calcLen = {true, true, true, true, true};
  c.LenMode = {4, 3, 2, 1, 3};
  c.HolderTiltHor = 1.25;
  c.HolderTiltVer = -0.75;
  return g;
}

#pragma once
// The eleven measurement program groups held by value, as the main object holds
// them, for tests of the program file and of its conversion to the parameter set.

#include "api/meas_program_groups.h"
#include "api/meas_program_keys.h"

struct ProgramGroups {
  TLocPrepGroup LocPrep;
  TInfoGroup Info;
  TOptionsGroup Options;
  TRadEvalGroup RadEval;
  TRatingGroup Rating;
  TFormEvalGroup FormEval;
  TPhaseEvalGroup PhaseEval;
  TKFactGroup KFact;
  TContEval1Group ContEval1;
  TMeasGroup Meas;
  TFormTypeGroup FormType;

  TProgramGroupRefs Refs() {
    return {&LocPrep, &FormType, &Info, &Options, &RadEval, &Rating, &FormEval, &PhaseEval, &KFact, &ContEval1, &Meas};
  }

  bool operator==(const ProgramGroups&) const = default;
};

// Every field away from its start value, doubles with at most six significant
// digits (so "%g" keeps them), and values that a read leaves as they are: texts
// short enough, the pattern ID the one positive of the two, a form type that
// passes its check, an area of four decimals with its minimum corner first. The
// numbers lie within the limits of the parameter set, and the numbers of a group
// differ where their range allows, so that two fields mixed up show.
ProgramGroups FullProgramGroups();

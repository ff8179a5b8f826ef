// The mask morphology of the calculation on the benchmark edge's validity mask, in
// memcpy units of the edge's digits (memcpy_units.h), beside the first
// implementation ("before", the reference model of the tests): one erosion step
// along rows and columns, the erosions of the centre-line step, the opening of the
// pre-processing (erode, invert, erode, invert), the AND of two masks and the
// inversion. Each iteration starts from the edge's mask, restored outside the timing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "edge_image.h"
#include "imaging/erosion.h"
#include "imaging/valid_image.h"
#include "memcpy_units.h"
#include "tests/imaging/reference/erosion_model.h"

namespace {

struct TEdgeMask {
  TEdgeMask() {
    edge_image::Fill(img);
    original.Assign(&img.Valid);
    // A second mask, for the AND: the pixels not at the lowest digits.
    other.Assign(&img.Valid);
    for (int32_t i = 0; i < other.Count; ++i) other.Data[i] = img.Data[i] > 1000;
  }
  TImBufValid img;
  TValidField original, other;
};

TEdgeMask& Edge() {
  static TEdgeMask edge;
  return edge;
}

// Times operation(mask) on a fresh copy of the edge's mask.
template <class Operation>
void MeasureOnMask(benchmark::State& state, Operation operation) {
  TEdgeMask& edge = Edge();
  TValidField mask;
  bench::InMemcpyUnits(
      state, edge.img.Data, edge.img.Count, [&] { mask.Assign(&edge.original); }, [&] { operation(mask); });
}

void Erode(TValidField& mask, int nX, int nY, bool before) {
  if (before) {
    reference::ValidErodeN(&mask, nX, nY);
  } else {
    ValidErodeN(&mask, nX, nY);
  }
}

void Open(TValidField& mask, bool before) {
  if (before) {
    reference::ValidErode(&mask, true, true);
    reference::InvertMask(mask);
    reference::ValidErode(&mask, true, true);
    reference::InvertMask(mask);
  } else {
    ValidErode(&mask, true, true);
    mask.Invert();
    ValidErode(&mask, true, true);
    mask.Invert();
  }
}

const bool kRegistered = [] {
  struct TErosion {
    const char* name;
    int nX, nY;
  };
  // One step as the pre-processing makes it, and those of the centre-line step.
  const TErosion erosions[] = {{"ValidErode(rows, columns)", 1, 1}, {"ValidErodeN(3, 3)", 3, 3},
                               {"ValidErodeN(10, 2)", 10, 2},       {"ValidErodeN(2, 2)", 2, 2},
                               {"ValidErodeN(0, 25)", 0, 25}};
  for (const bool before : {true, false}) {
    const std::string when = before ? "/before" : "/after";
    for (const TErosion& e : erosions) {
      bench::Register(e.name + when, [e, before](benchmark::State& state) {
        MeasureOnMask(state, [&](TValidField& mask) { Erode(mask, e.nX, e.nY, before); });
      });
    }
    bench::Register("opening as in step 1" + when, [before](benchmark::State& state) {
      MeasureOnMask(state, [&](TValidField& mask) { Open(mask, before); });
    });
    bench::Register("TValidField::And" + when, [before](benchmark::State& state) {
      MeasureOnMask(state, [&](TValidField& mask) {
        if (before) {
          reference::AndMasks(mask, Edge().other);
        } else {
          mask.And(&Edge().other);
        }
      });
    });
    bench::Register("invert" + when, [before](benchmark::State& state) {
      MeasureOnMask(state, [&](TValidField& mask) {
        if (before) {
          reference::InvertMask(mask);
        } else {
          mask.Invert();
        }
      });
    });
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();

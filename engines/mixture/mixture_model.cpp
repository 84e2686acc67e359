#include "engines/mixture/mixture_model.h"

#include <cstring>

namespace refeng {
namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

MixtureModel::MixtureModel(const FluidTable* const* components, int count,
                           const BinaryPairList& pairs, double gas_constant)
    : R_(gas_constant) {
  if (count < 1 || count > kMaxComponents || !(gas_constant > 0.0)) {
    valid_ = false;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const EquationOfStateTable& eos = components[i]->eos;
    components_.push_back(
        {components[i], HelmholtzEnergy(eos), eos.T_reducing, 1.0 / eos.rho_reducing, eos.R / R_});
  }
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const BinaryPairTable* found = nullptr;
      bool reversed = false;
      for (int k = 0; k < pairs.count && found == nullptr; ++k) {
        const BinaryPairTable& pair = pairs.pairs[k];
        if (same(pair.component_1, components[i]->name) &&
            same(pair.component_2, components[j]->name)) {
          found = &pair;
        } else if (same(pair.component_1, components[j]->name) &&
                   same(pair.component_2, components[i]->name)) {
          found = &pair;
          reversed = true;  // the record's betas belong to the order (j, i)
        }
      }
      if (found == nullptr) {
        valid_ = false;
        continue;
      }
      const Component& a = components_[i];
      const Component& b = components_[j];
      const double beta_T = reversed ? 1.0 / found->beta_T : found->beta_T;
      const double beta_v = reversed ? 1.0 / found->beta_v : found->beta_v;
      const double cube_roots = std::cbrt(a.v_c) + std::cbrt(b.v_c);
      Pair pair{
          i,        j,
          beta_T,   2.0 * beta_T * found->gamma_T * std::sqrt(a.T_c * b.T_c),
          beta_v,   2.0 * beta_v * found->gamma_v * cube_roots * cube_roots * cube_roots / 8.0,
          found->F, nullptr,
          nullptr};
      if (found->departure != nullptr && found->F != 0.0) {
        pair.departure_table = std::make_unique<EquationOfStateTable>();
        pair.departure_table->residual_count = found->departure->block_count;
        pair.departure_table->residual = found->departure->blocks;
        pair.departure = std::make_unique<HelmholtzEnergy>(*pair.departure_table);
      }
      pairs_.push_back(std::move(pair));
    }
  }
}

}  // namespace refeng

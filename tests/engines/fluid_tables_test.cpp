// The fluid tables against what the refrigerant issues and the fluids' papers
// say about them: names, aliases, CAS numbers, citations, the sheets'
// corrections, the reference fluids of the corresponding-states models and the
// parts that are not reproduced.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fluid_data.h"

namespace {

using refeng::FluidTable;

// The list ends at a null pointer, not at a count, so even a fluid without aliases needs a list
// holding that null. The match is on the whole name, case included.
bool has_alias(const FluidTable& fluid, const std::string& alias) {
  for (const char* const* a = fluid.aliases; *a != nullptr; ++a) {
    if (alias == *a) return true;
  }
  return false;
}

// A null text counts as not containing the part, so a missing citation fails its check instead of
// crashing in strstr. The part itself must not be null.
bool contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

TEST(FluidTables, NamesAndCasNumbers) {
  struct Expected {
    const char* name;
    const char* cas;
  };
  const Expected fluids[] = {
      {"R134a", "811-97-2"},   {"R32", "75-10-5"},
      {"R1234yf", "754-12-1"}, {"R1234ze(E)", "29118-24-9"},
      {"R290", "74-98-6"},     {"R600a", "75-28-5"},
      {"R744", "124-38-9"},    {"R717", "7664-41-7"},
      {"R125", "354-33-6"},    {"R1233zd(E)", "102687-65-0"},
      {"R143a", "420-46-2"},   {"R152a", "75-37-6"},
      {"R22", "75-45-6"},      {"R718", "7732-18-5"},
      {"R728", "7727-37-9"},   {"R740", "7440-37-1"},
      {"R704", "7440-59-7"},   {"R50", "74-82-8"},
      {"R170", "74-84-0"},     {"R600", "106-97-8"},
      {"R1270", "115-07-1"},   {"R764", "7446-09-5"},
      {"R744A", "10024-97-2"},
  };
  // The 62 pure-fluid sheets and the two blend components R143a and R152a.
  ASSERT_EQ(engines_test::all_fluids().size(), 64u);
  for (const Expected& expected : fluids) {
    const FluidTable& fluid = engines_test::fluid_named(expected.name);
    // fluid_named returns R134a's table when it finds no match, so this check also shows that the
    // CAS number below belongs to the wrong fluid.
    EXPECT_STREQ(fluid.name, expected.name);
    EXPECT_STREQ(fluid.cas, expected.cas) << expected.name;
  }
}

TEST(FluidTables, CommonAliases) {
  EXPECT_TRUE(has_alias(kR744, "CO2"));
  EXPECT_TRUE(has_alias(kR717, "NH3"));
  EXPECT_TRUE(has_alias(kR290, "propane"));
  EXPECT_TRUE(has_alias(kR600a, "isobutane"));
  // R32 has an empty list, not a null one: its first entry is already the terminator.
  EXPECT_EQ(kR32.aliases[0], nullptr);
  EXPECT_TRUE(has_alias(kR718, "water"));
  EXPECT_TRUE(has_alias(kR728, "N2"));
  EXPECT_TRUE(has_alias(kR729, "air"));
  EXPECT_TRUE(has_alias(kRE170, "DME"));
}

// The pseudo-pure fluids (air, SES36) carry the mixture's bubble and dew lines
// where a pure fluid has its p_sat; the dew line lies below the bubble line.
TEST(FluidTables, PseudoPureFluidsHaveBubbleAndDewLines) {
  for (const FluidTable* fluid : engines_test::all_fluids()) {
    const std::string name = fluid->name;
    const bool pseudo_pure = name == "R729" || name == "SES36";
    // Comparing with the flag, here and below, tests both directions: a pure fluid with a bubble
    // line fails just as air without one does.
    EXPECT_EQ(fluid->eos.pseudo_pure, pseudo_pure) << name;
    EXPECT_EQ(fluid->bubble_line != nullptr, pseudo_pure) << name;
    EXPECT_EQ(fluid->dew_line != nullptr, pseudo_pure) << name;
    // The terms of p_sat are the counterpart of the two lines: a pure fluid needs at least one, a
    // pseudo-pure fluid must have none.
    EXPECT_EQ(fluid->p_sat.count == 0, pseudo_pure) << name;
  }
  // Tables swapped between the two lines would pass the null checks above; these labels tell them
  // apart.
  EXPECT_STREQ(kR729.bubble_line->source_type, "pL");
  EXPECT_STREQ(kR729.dew_line->source_type, "pV");
}

// The strictness differs by model. The default equation of state, the surface tension and the
// conductivity must have their own BibTeX key inside the citation; alternative equations and the
// default viscosity need only some citation, and alternative viscosities only a key.
TEST(FluidTables, EveryModelCarriesItsCitation) {
  for (const FluidTable* fluid : engines_test::all_fluids()) {
    SCOPED_TRACE(fluid->name);
    EXPECT_TRUE(contains(fluid->eos.citation, fluid->eos.bibtex_key));
    for (int i = 0; i < fluid->eos_alternative_count; ++i) {
      EXPECT_NE(fluid->eos_alternatives[i].citation, nullptr);
    }
    // A null pointer means that the fluid has no such model, which is allowed, so optional parts
    // are checked only where present.
    if (fluid->surface_tension) {
      EXPECT_TRUE(contains(fluid->surface_tension->citation, fluid->surface_tension->bibtex_key));
    }
    const refeng::TransportTable& transport = fluid->transport;
    if (transport.viscosity) {
      EXPECT_NE(transport.viscosity->citation, nullptr);
    }
    for (int i = 0; i < transport.viscosity_alternative_count; ++i) {
      EXPECT_NE(transport.viscosity_alternatives[i].bibtex_key, nullptr);
    }
    if (transport.conductivity) {
      EXPECT_TRUE(contains(transport.conductivity->citation, transport.conductivity->bibtex_key));
    }
    // strlen reads the note without a null check, so every fluid must have one; 20 characters or
    // fewer fail.
    EXPECT_GT(std::strlen(fluid->reference_state_note), 20u);
  }
  EXPECT_TRUE(contains(kR134a.eos.citation, "Tillner-Roth"));
  EXPECT_TRUE(contains(kR134a.eos.citation, "1994"));
  EXPECT_TRUE(contains(kR744.eos.citation, "Span"));
  EXPECT_TRUE(contains(kR134a.surface_tension->citation, "Cachadiña"));  // UTF-8 kept
}

// The reducing state is not the critical point for R134a (shared README §2).
TEST(FluidTables, ReducingStateAndCriticalPoint) {
  // The two temperatures lie only 0.03 K apart, so exact comparison is what keeps one from passing
  // for the other.
  EXPECT_EQ(kR134a.eos.T_reducing, 374.18);
  // This macro allows four units in the last place, where EXPECT_EQ wants the very double that the
  // literal gives.
  EXPECT_DOUBLE_EQ(kR134a.eos.rho_reducing, 4978.830171);
  EXPECT_EQ(kR134a.critical.T, 374.21);
  EXPECT_EQ(kR134a.eos.M, 0.102032);
  EXPECT_EQ(kR744.critical.T, 304.1282);
}

// The corrections of the sheets (the first quirk of each).
TEST(FluidTables, Corrections) {
  // Each equation keeps the gas constant it was fitted with. This one and ammonia's differ by only
  // about 5e-7, so setting all fluids to one value would fail here.
  EXPECT_EQ(kR1234zeE.eos.R, 8.3144621);
  EXPECT_EQ(kR717.eos.R, 8.314462618);
  EXPECT_EQ(kR729.eos.M, 0.0289586);  // Lemmon et al. (2000): 28.9586 g/mol
  // Akasaka et al. (2015): θ = u_k/427.01 K with u_k = 222, 1010, 2450 K.
  const double r245fa_K[] = {222.0, 1010.0, 2450.0};
  for (int b = 0; b < kR245fa.eos.ideal_count; ++b) {
    const refeng::IdealTermBlock& block = kR245fa.eos.ideal[b];
    if (block.type != refeng::IdealTermType::kPlanckEinstein) continue;
    ASSERT_EQ(block.count, 3);
    // The table must hold the same double as this division, 222/427.01 or about 0.5199 for the
    // first term; a quotient rounded to a few decimals would fail.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block.theta[i], r245fa_K[i] / 427.01) << i;
  }
  const double published_K[] = {393.0, 1237.0, 1984.0, 4351.0};  // Lemmon et al. (2009)
  // Stays null if no block has the type, which the assertion after the loop catches before the
  // pointer is used. With several such blocks the last would be the one tested.
  const refeng::IdealTermBlock* planck_einstein = nullptr;
  for (int b = 0; b < kR290.eos.ideal_count; ++b) {
    if (kR290.eos.ideal[b].type == refeng::IdealTermType::kPlanckEinstein) {
      planck_einstein = &kR290.eos.ideal[b];
    }
  }
  ASSERT_NE(planck_einstein, nullptr);
  ASSERT_EQ(planck_einstein->count, 4);
  for (int i = 0; i < 4; ++i) {
    // The divisor comes from the table itself, so a change of T_reducing without new theta values
    // fails here.
    EXPECT_EQ(planck_einstein->theta[i], published_K[i] / kR290.eos.T_reducing) << i;
  }
}

TEST(FluidTables, CorrespondingStatesReferenceFluids) {
  ASSERT_NE(kR32.transport.conductivity, nullptr);
  // Addresses are compared, so the reference must be the table kR290 itself and not a copy with
  // equal contents. The name beside it is separate text, in the source's spelling.
  EXPECT_EQ(kR32.transport.conductivity->reference_fluid, &kR290);
  EXPECT_STREQ(kR32.transport.conductivity->reference_fluid_name, "Propane");
  // The exact count is asserted before the first alternative is indexed.
  ASSERT_EQ(kR32.transport.viscosity_alternative_count, 1);
  EXPECT_EQ(kR32.transport.viscosity_alternatives[0].reference_fluid, &kR290);
  // R32's default viscosity is entropy scaling and so has no reference fluid; the model that leans
  // on propane is the alternative.
  EXPECT_EQ(kR32.transport.viscosity->model, refeng::ViscosityModelType::kEntropyScaling);
  EXPECT_EQ(kR32.transport.viscosity->reference_fluid, nullptr);
  EXPECT_EQ(kR143a.transport.viscosity->reference_fluid, &kR134a);
  EXPECT_EQ(kR143a.transport.conductivity->reference_fluid, &kR134a);
  EXPECT_EQ(kR1234yf.transport.viscosity_alternatives[0].reference_fluid, &kR134a);
}

TEST(FluidTables, PartsNotReproducedAndAbsent) {
  // Binding the reference dereferences the pointer, so R744 must have a default viscosity before
  // any check below can run.
  const refeng::ViscosityModel& co2 = *kR744.transport.viscosity;
  EXPECT_EQ(co2.dilute.type, refeng::DiluteViscosityType::kLaeseckeMuzny2017);
  EXPECT_EQ(co2.dilute.count, 7);
  EXPECT_EQ(co2.higher_order.type, refeng::HigherOrderViscosityType::kLaeseckeMuzny2017);
  EXPECT_EQ(co2.higher_order.triple_liquid.T_triple, 216.592);
  EXPECT_EQ(co2.initial_density.type, refeng::InitialDensityViscosityType::kRainwaterFriend);
  EXPECT_EQ(co2.initial_density.count, 9);
  // Huber et al. (2016), Eq. (3), as a ratio: 10⁻³·Tr^(1/2) over Σ L_k Tr^(−k).
  const refeng::DiluteConductivity& co2_dilute = kR744.transport.conductivity->dilute;
  EXPECT_EQ(co2_dilute.type, refeng::DiluteConductivityType::kRatioOfPolynomials);
  // The numerator is a single term with exponent 0.5, the square root of Tr. The denominator has
  // four, k = 0 to 3, so the last exponent is -3: at Tr = 2 that term is L_3/8.
  EXPECT_EQ(co2_dilute.A_count, 1);
  EXPECT_EQ(co2_dilute.n[0], 0.5);
  EXPECT_EQ(co2_dilute.B_count, 4);
  EXPECT_EQ(co2_dilute.m[3], -3.0);
  // The alternative has another dilute form than the default, so exchanging the two models would
  // be noticed.
  EXPECT_EQ(kR744.transport.viscosity_alternatives[0].dilute.type,
            refeng::DiluteViscosityType::kCollisionIntegral);
  const refeng::CriticalConductivity& ammonia = kR717.transport.conductivity->critical;
  // The type marks a critical part that the source has but the table does not carry; the label
  // keeps the source's name for it.
  EXPECT_EQ(ammonia.type, refeng::CriticalConductivityType::kNotReproduced);
  EXPECT_STREQ(ammonia.source_label, "Ammonia");
  // R1233zd(E): an ECS viscosity on R134a with a factor on its dilute part,
  // the residual-entropy alternative, and the correlation's own critical temperature.
  ASSERT_NE(kR1233zdE.transport.viscosity, nullptr);
  EXPECT_EQ(kR1233zdE.transport.viscosity->reference_fluid, &kR134a);
  // A factor of 0.93 takes 7 percent off the dilute part.
  EXPECT_EQ(kR1233zdE.transport.viscosity->dilute_factor, 0.93);
  EXPECT_EQ(kR1233zdE.transport.viscosity_alternatives[0].model,
            refeng::ViscosityModelType::kEntropyScaling);
  // A model without a correction holds 1, which leaves a product unchanged, rather than 0 or NaN.
  EXPECT_EQ(kR134a.transport.viscosity->dilute_factor, 1.0);
  ASSERT_NE(kR1233zdE.surface_tension, nullptr);
  EXPECT_EQ(kR1233zdE.surface_tension->T_c, 438.75);
  // Olchowy–Sengers fields the sheet leaves out are NaN (the model's defaults).
  EXPECT_TRUE(std::isnan(kR134a.transport.conductivity->critical.T_ref));
  // Where the sheet gives the field, its value is kept: 456.19 K is 1.5 times the critical
  // 304.1282 K, rounded.
  EXPECT_EQ(kR744.transport.conductivity->critical.T_ref, 456.19);
}

TEST(FluidTables, MeltingLines) {
  for (const FluidTable* fluid : engines_test::all_fluids()) {
    const std::string name = fluid->name;
    // The list works both ways: these 15 fluids must have a melting line and the other 49 must
    // not, so giving one to a further fluid means adding its name here.
    const bool expected = name == "R290" || name == "R600a" || name == "R744" || name == "R600" ||
                          name == "R601" || name == "R601a" || name == "R1270" || name == "R170" ||
                          name == "R50" || name == "R1150" || name == "R718" || name == "R728" ||
                          name == "R729" || name == "R740" || name == "R704";
    EXPECT_EQ(fluid->melting_line != nullptr, expected) << name;
  }
  EXPECT_EQ(kR290.melting_line->type, refeng::MeltingLineType::kSimon);
  EXPECT_EQ(kR744.melting_line->type, refeng::MeltingLineType::kPolynomialInTheta);
  // A melting line is built of parts with their own term counts; R744's first part has two terms.
  EXPECT_EQ(kR744.melting_line->parts[0].count, 2);
}

}  // namespace

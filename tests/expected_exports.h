// The library's exports as its users rely on them: name, engine slot, form and
// linkage, and for bundles the record and the number of doubles copied back.
//
// Written out by hand from the library's documented tables, deliberately apart
// from engine/operations.def: the tests hold the library against this list, and
// the probe engine lays out its operations from it, so a row that moves in the
// library's table shows up as a wrong slot, name, form or copy count here.
#ifndef REFDLL_TESTS_EXPECTED_EXPORTS_H
#define REFDLL_TESTS_EXPECTED_EXPORTS_H

#include <ostream>
#include <string>

namespace expected {

// Slots run from 0 to 269, so this is one more than the highest slot in kExports, that of dpc. The
// 264 rows of kExports and the six unused slots together account for every number exactly once. A
// new export therefore either takes a number out of the list below or raises this count.
inline constexpr int kSlots = 270;
// No row of kExports has one of these slots, so export_index_at returns -1 for each of them.
// Giving one to an export means removing it here as well.
inline constexpr int kUnusedSlots[] = {9, 10, 79, 80, 221, 222};

// The form decides how many doubles input_count reports, whether is_bundle expects a record, and
// which result and last parameter go into a mangled name. A new form needs a case in input_count,
// which otherwise falls to 0, and a term in is_bundle if it fills a record.
enum class Shape {
  Constant,         // double f(handle)
  Text,             // const char* f(handle)
  Count,            // int f(handle)
  OneInput,         // double f(handle, double)
  TwoInputs,        // double f(handle, double, double)
  FourInputs,       // double f(handle, double, double, double, double)
  // The int& follows the inputs and is not counted by input_count. The exports of this form, x_pv,
  // x_pdTsh and x_ps, are all decorated, so the reference is part of their symbols: Ri under
  // Itanium, AEAH under Microsoft.
  TwoInputsStatus,  // double f(handle, double, double, int&)
  Bundle,           // void f(handle, double, double, Record*)
  FourInputBundle,  // void f(handle, double, double, double, double, Record*)
  // For the host this has the same signature as Bundle. The difference lies in the engine call, so
  // neither input_count nor is_bundle tells the two apart. computeConcentration_px is the only row
  // that uses it.
  BundleNoStatus,   // void f(handle, double, double, Record*), engine gets no status
};

// A plain export carries its bare name as symbol, which says nothing about its parameters. A
// decorated one carries a C++ mangled name that encodes the parameter types, so changing its
// declared form changes the symbol and breaks programs linked against the old one. In kExports
// only TwoInputsStatus and Bundle rows are decorated.
enum class Linkage { Plain, Decorated };

// Describes one struct of the RefrigerantProperties namespace. The name is held without the
// namespace because the mangling functions add that part themselves, each in the place its ABI
// wants.
struct Record {
  const char* name;
  // Full size of the record, which is an upper limit for what an export may copy into it.
  int doubles;
};

// The names must match the record strings in kExports letter for letter, since record_doubles
// finds a row by its text. Each record that a bundle names has a row here, and no bundle copies
// more doubles than that row gives; a larger count would mean writing past the end of the host's
// struct.
inline constexpr Record kRecords[] = {
    {"GenRefProperties", 12},
    {"GenRefPropertiesAll", 14},
    {"SatRefProperties", 15},
    {"pxProperties", 2},
    {"GenThermalPro", 6},
    {"GenTransportPro", 7},
    {"SatThermalPro", 6},
    {"SatTransportPro", 9},
    {"GenPipePHProperties", 8},
    {"GenPipePXProperties", 11},
    {"SatPipeProperties", 11},
    {"GenPipev2Properties", 6},
    {"ConcentrationProperties", 40},
};

// Rows are initialised by position, with the optional members last, so {"T_px", 0,
// Shape::TwoInputs} is a complete plain export without a record. A bundle has to spell out its
// linkage, even when it is Plain, to reach the record and the count. Add new members at the end,
// or the existing rows no longer line up.
struct Export {
  const char* name;
  // Must be unique in the table: export_index_at stops at the first match, so a second row with
  // the same slot would stay hidden from it.
  int slot;
  Shape shape;
  // This cannot be worked out from the shape. computeGenValues_px is plain and
  // computeGenValues2_px decorated, though both have the same form, record and count.
  Linkage linkage = Linkage::Plain;
  // Null for forms other than bundles. record_doubles reads the text without a null check, so test
  // is_bundle before passing this on.
  const char* record = nullptr;  // bundles only
  // Can be less than the record's size, and the fields beyond it keep what the host had in them.
  // computeGenValues_ph copies 8 of the 14 doubles of GenRefPropertiesAll, so fields 0 to 7 are
  // written and 8 to 13 are left as they were.
  int copied = 0;                // bundles only: doubles copied to the host
};

// clang-format off
inline constexpr Export kExports[] = {
    // Quantities at pressure and quality
    {"T_px", 0, Shape::TwoInputs},
    {"Ts_px", 1, Shape::TwoInputs},
    {"dTsh_px", 2, Shape::TwoInputs},
    {"h_px", 3, Shape::TwoInputs},
    {"rho_px", 4, Shape::TwoInputs},
    {"s_px", 5, Shape::TwoInputs},
    {"Cp_px", 6, Shape::TwoInputs},
    {"lambda_px", 7, Shape::TwoInputs},
    {"mu_px", 8, Shape::TwoInputs},
    {"CpCv_px", 11, Shape::TwoInputs},
    {"n_is_px", 12, Shape::TwoInputs},
    {"c_px", 13, Shape::TwoInputs},
    {"dTglide_p", 14, Shape::OneInput},
    {"v_px", 15, Shape::TwoInputs},
    {"hsl_px", 86, Shape::TwoInputs},
    {"hsv_px", 87, Shape::TwoInputs},
    {"rhosl_px", 88, Shape::TwoInputs},
    {"rhosv_px", 89, Shape::TwoInputs},
    {"ssl_px", 90, Shape::TwoInputs},
    {"ssv_px", 91, Shape::TwoInputs},
    {"Cpsl_px", 92, Shape::TwoInputs},
    {"Cpsv_px", 93, Shape::TwoInputs},
    {"musl_px", 94, Shape::TwoInputs},
    {"musv_px", 95, Shape::TwoInputs},
    {"csl_px", 96, Shape::TwoInputs},
    {"csv_px", 97, Shape::TwoInputs},
    {"lambdasl_px", 98, Shape::TwoInputs},
    {"lambdasv_px", 99, Shape::TwoInputs},
    {"sigma_px", 100, Shape::TwoInputs},
    {"hp_px", 123, Shape::TwoInputs},
    {"hx_px", 124, Shape::TwoInputs},
    {"vp_px", 125, Shape::TwoInputs},
    {"vx_px", 126, Shape::TwoInputs},
    {"cliq_px", 236, Shape::TwoInputs},
    // Other input pairs and inverse functions
    {"x_ph", 70, Shape::TwoInputs},
    {"T_ph", 71, Shape::TwoInputs},
    {"Ts_ph", 72, Shape::TwoInputs},
    {"dTsh_ph", 73, Shape::TwoInputs},
    {"rho_ph", 74, Shape::TwoInputs},
    {"s_ph", 75, Shape::TwoInputs},
    {"Cp_ph", 76, Shape::TwoInputs},
    {"lambda_ph", 77, Shape::TwoInputs},
    {"mu_ph", 78, Shape::TwoInputs},
    {"CpCv_ph", 81, Shape::TwoInputs},
    {"n_is_ph", 82, Shape::TwoInputs},
    {"c_ph", 83, Shape::TwoInputs},
    {"p_Tx", 101, Shape::TwoInputs},
    {"h_pT", 102, Shape::TwoInputs},
    {"h_ps", 103, Shape::TwoInputs},
    {"x_pT", 147, Shape::TwoInputs},
    {"p_Tsx", 158, Shape::TwoInputs},
    {"p_hx", 161, Shape::TwoInputs},
    {"p_vx", 164, Shape::TwoInputs},
    {"p_dTshx", 167, Shape::TwoInputs},
    {"p_sx", 170, Shape::TwoInputs},
    {"x_pv", 191, Shape::TwoInputsStatus, Linkage::Decorated},
    {"x_pdTsh", 194, Shape::TwoInputsStatus, Linkage::Decorated},
    {"x_ps", 197, Shape::TwoInputsStatus, Linkage::Decorated},
    // Partial derivatives
    {"dTdx_px", 16, Shape::TwoInputs},
    {"dTdp_px", 17, Shape::TwoInputs},
    {"dTsdx_px", 18, Shape::TwoInputs},
    {"dTsdp_px", 19, Shape::TwoInputs},
    {"dCpdx_px", 20, Shape::TwoInputs},
    {"dCpdp_px", 21, Shape::TwoInputs},
    {"drhodx2_px", 22, Shape::TwoInputs},
    {"drhodp2_px", 23, Shape::TwoInputs},
    {"dhdx_px", 24, Shape::TwoInputs},
    {"dhdp_px", 25, Shape::TwoInputs},
    {"dsdx_px", 26, Shape::TwoInputs},
    {"dsdp_px", 27, Shape::TwoInputs},
    {"dmudx_px", 28, Shape::TwoInputs},
    {"dmudp_px", 29, Shape::TwoInputs},
    {"dlambdadx_px", 30, Shape::TwoInputs},
    {"dlambdadp_px", 31, Shape::TwoInputs},
    {"dCpCvdx_px", 32, Shape::TwoInputs},
    {"dCpCvdp_px", 33, Shape::TwoInputs},
    {"dcdx_px", 34, Shape::TwoInputs},
    {"dcdp_px", 35, Shape::TwoInputs},
    {"dn_isdx_px", 36, Shape::TwoInputs},
    {"dn_isdp_px", 37, Shape::TwoInputs},
    {"ddTglidedx_px", 38, Shape::TwoInputs},
    {"ddTglidedp_px", 39, Shape::TwoInputs},
    {"dsigmadx_px", 40, Shape::TwoInputs},
    {"dsigmadp_px", 41, Shape::TwoInputs},
    {"drhosldx_px", 42, Shape::TwoInputs},
    {"drhosldp_px", 43, Shape::TwoInputs},
    {"drhosvdx_px", 44, Shape::TwoInputs},
    {"drhosvdp_px", 45, Shape::TwoInputs},
    {"dhsldx_px", 46, Shape::TwoInputs},
    {"dhsldp_px", 47, Shape::TwoInputs},
    {"dhsvdx_px", 48, Shape::TwoInputs},
    {"dhsvdp_px", 49, Shape::TwoInputs},
    {"dssldx_px", 50, Shape::TwoInputs},
    {"dssldp_px", 51, Shape::TwoInputs},
    {"dssvdx_px", 52, Shape::TwoInputs},
    {"dssvdp_px", 53, Shape::TwoInputs},
    {"dCpsldx_px", 54, Shape::TwoInputs},
    {"dCpsldp_px", 55, Shape::TwoInputs},
    {"dCpsvdx_px", 56, Shape::TwoInputs},
    {"dCpsvdp_px", 57, Shape::TwoInputs},
    {"dmusldx_px", 58, Shape::TwoInputs},
    {"dmusldp_px", 59, Shape::TwoInputs},
    {"dmusvdx_px", 60, Shape::TwoInputs},
    {"dmusvdp_px", 61, Shape::TwoInputs},
    {"dlambdasldx_px", 62, Shape::TwoInputs},
    {"dlambdasldp_px", 63, Shape::TwoInputs},
    {"dlambdasvdx_px", 64, Shape::TwoInputs},
    {"dlambdasvdp_px", 65, Shape::TwoInputs},
    {"dcsldx_px", 66, Shape::TwoInputs},
    {"dcsldp_px", 67, Shape::TwoInputs},
    {"dcsvdp_px", 68, Shape::TwoInputs},
    {"dcsvdx_px", 69, Shape::TwoInputs},
    {"drhodp_ph", 84, Shape::TwoInputs},
    {"drhodh_ph", 85, Shape::TwoInputs},
    {"drhodh_px", 127, Shape::TwoInputs},
    {"drhodp_px", 128, Shape::TwoInputs},
    {"dvpdx_px", 224, Shape::TwoInputs},
    {"dvpdp_px", 225, Shape::TwoInputs},
    {"dvxdx_px", 226, Shape::TwoInputs},
    {"dvxdp_px", 227, Shape::TwoInputs},
    {"dhpdx_px", 228, Shape::TwoInputs},
    {"dhpdp_px", 229, Shape::TwoInputs},
    {"dhxdx_px", 230, Shape::TwoInputs},
    {"dhxdp_px", 231, Shape::TwoInputs},
    {"dxdp_ph", 266, Shape::TwoInputs},
    {"dxdh_ph", 267, Shape::TwoInputs},
    // Constants, ranges and descriptive queries
    {"pc", 104, Shape::Constant},
    {"pcPseudo", 105, Shape::Constant},
    {"pchlPseudo", 106, Shape::Constant},
    {"pchvPseudo", 107, Shape::Constant},
    {"Tc", 108, Shape::Constant},
    {"xilMax", 109, Shape::Constant},
    {"MolarMass", 110, Shape::Constant},
    {"qbegin", 111, Shape::Constant},
    {"qend", 112, Shape::Constant},
    {"pbegin", 113, Shape::Constant},
    {"pend", 114, Shape::Constant},
    {"qinc", 115, Shape::Constant},
    {"deltap", 116, Shape::Constant},
    {"Tlow", 117, Shape::Constant},
    {"Thigh", 118, Shape::Constant},
    {"Tbeg", 119, Shape::Constant},
    {"Tend", 120, Shape::Constant},
    {"Tinc", 121, Shape::Constant},
    {"getRefComposition", 122, Shape::Text},
    {"getName", 220, Shape::Text},
    {"getRefComNum", 223, Shape::Count},
    {"getVersionInfo", 237, Shape::Text},
    {"getUnitInfo", 238, Shape::Text},
    {"getFldFileInfo", 239, Shape::Text},
    {"dpc", 269, Shape::Constant},
    // Four-input functions
    {"dT_px", 240, Shape::FourInputs},
    {"dTs_px", 241, Shape::FourInputs},
    {"dh_px", 242, Shape::FourInputs},
    {"ds_px", 243, Shape::FourInputs},
    {"drho_px", 244, Shape::FourInputs},
    {"dx_ph", 245, Shape::FourInputs},
    {"dc_ph", 246, Shape::FourInputs},
    {"dmu_ph", 247, Shape::FourInputs},
    {"dh_ps", 248, Shape::FourInputs},
    {"dhsl_px", 251, Shape::FourInputs},
    {"dvp_px", 252, Shape::FourInputs},
    {"dmu_px", 253, Shape::FourInputs},
    {"dvx_px", 254, Shape::FourInputs},
    {"dhx_px", 255, Shape::FourInputs},
    {"dhp_px", 256, Shape::FourInputs},
    {"drhosl_px", 257, Shape::FourInputs},
    {"drhosv_px", 258, Shape::FourInputs},
    {"dv_px", 259, Shape::FourInputs},
    {"dCpCv_ph", 260, Shape::FourInputs},
    {"drho_ph", 261, Shape::FourInputs},
    {"dlambda_ph", 262, Shape::FourInputs},
    {"dCp_ph", 263, Shape::FourInputs},
    {"dh_pT", 264, Shape::FourInputs},
    {"dp_Tx", 265, Shape::FourInputs},
    {"dhsv_px", 268, Shape::FourInputs},
    // State bundles
    {"computeGenValues_px", 133, Shape::Bundle, Linkage::Plain, "GenRefProperties", 12},
    {"computeGenValues2_px", 134, Shape::Bundle, Linkage::Decorated, "GenRefProperties", 12},
    {"computeSatValues_px", 135, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenDxValues_px", 136, Shape::Bundle, Linkage::Plain, "GenRefProperties", 12},
    {"computeSatDxValues_px", 137, Shape::Bundle, Linkage::Plain, "SatRefProperties", 15},
    {"computeGenDpValues_px", 138, Shape::Bundle, Linkage::Plain, "GenRefProperties", 12},
    {"computeSatDpValues_px", 139, Shape::Bundle, Linkage::Plain, "SatRefProperties", 15},
    {"computeGenValues_ph", 145, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 8},
    {"computeSatValues_ph", 146, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_pT", 148, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 8},
    {"computeSatValues_pT", 149, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_TTs", 150, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_TTs", 151, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_TTs", 152, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Th", 153, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Th", 154, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Th", 155, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_Tx", 156, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tx", 157, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_Tsx", 159, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tsx", 160, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_hx", 162, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_hx", 163, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_vx", 165, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_vx", 166, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_dTshx", 168, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_dTshx", 169, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_sx", 171, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_sx", 172, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_TdTsh", 173, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_TdTsh", 174, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_TdTsh", 175, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Ts", 176, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Ts", 177, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Ts", 178, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_hs", 179, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_hs", 180, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_hs", 181, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_hdTsh", 182, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_hdTsh", 183, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_hdTsh", 184, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_sdTsh", 185, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_sdTsh", 186, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_sdTsh", 187, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Tv", 188, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Tv", 189, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tv", 190, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_pv", 192, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_pv", 193, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_pdTsh", 195, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_pdTsh", 196, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_ps", 198, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_ps", 199, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Tsh", 200, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Tsh", 201, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tsh", 202, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Tsv", 203, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Tsv", 204, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tsv", 205, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"computeGenValues_TsdTsh", 206, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_TsdTsh", 207, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_Tss", 208, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_Tss", 209, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_Tss", 210, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_vdTsh", 211, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_vdTsh", 212, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_vdTsh", 213, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_vs", 214, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_vs", 215, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_vs", 216, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    {"px_hv", 217, Shape::Bundle, Linkage::Decorated, "pxProperties", 2},
    {"computeGenValues_hv", 218, Shape::Bundle, Linkage::Decorated, "GenRefPropertiesAll", 14},
    {"computeSatValues_hv", 219, Shape::Bundle, Linkage::Decorated, "SatRefProperties", 15},
    // Pipe, thermal, transport, concentration and DF bundles
    {"computeGenValuesPipePH_px", 129, Shape::Bundle, Linkage::Plain, "GenPipePHProperties", 8},
    {"computeGenValuesPipePX_px", 130, Shape::Bundle, Linkage::Plain, "GenPipePXProperties", 11},
    {"computeGenValuesPipev2_px", 131, Shape::Bundle, Linkage::Plain, "GenPipev2Properties", 6},
    {"computeSatValuesPipe_px", 132, Shape::Bundle, Linkage::Plain, "SatPipeProperties", 11},
    {"computeGenThermalValues_px", 140, Shape::Bundle, Linkage::Decorated, "GenThermalPro", 6},
    {"computeGenTransportValues_px", 141, Shape::Bundle, Linkage::Decorated, "GenTransportPro", 7},
    {"computeSatThermalValues_px", 142, Shape::Bundle, Linkage::Decorated, "SatThermalPro", 6},
    {"computeSatTransportValues_px", 143, Shape::Bundle, Linkage::Decorated, "SatTransportPro", 9},
    {"computeDpGenValuesPipev2_px", 232, Shape::Bundle, Linkage::Plain, "GenPipev2Properties", 6},
    {"computeDxGenValuesPipev2_px", 233, Shape::Bundle, Linkage::Plain, "GenPipev2Properties", 6},
    {"computeDpSatValuesPipe_px", 234, Shape::Bundle, Linkage::Plain, "SatPipeProperties", 11},
    {"computeDxSatValuesPipe_px", 235, Shape::Bundle, Linkage::Plain, "SatPipeProperties", 11},
    {"ComputeDFGenValuesPipev2_px", 249, Shape::FourInputBundle, Linkage::Plain, "GenPipev2Properties", 6},
    {"ComputeDFSatValuesPipe_px", 250, Shape::FourInputBundle, Linkage::Plain, "SatPipeProperties", 11},
    {"computeConcentration_px", 144, Shape::BundleNoStatus, Linkage::Plain, "ConcentrationProperties", 40},
};
// clang-format on

inline constexpr int kExportCount = sizeof kExports / sizeof kExports[0];

// Compares by hand because std::strcmp is not constexpr, and the lookup below has to be usable in
// constant expressions. Both pointers must be non-null. The loop does not test for the end of b: a
// terminator there differs from any character a still has, which stops the loop before it can run
// past b.
constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // True only if both strings end here. With "GenRefProperties" as a and "GenRefPropertiesAll" as
  // b, the loop stops at the end of a while b still has 'A', so a name that is merely a prefix of
  // another does not match it.
  return *a == *b;
}

// Gives the full size of the record, not what a particular export copies: "GenRefPropertiesAll"
// yields 14 whichever bundle asks. Names are compared with case and without the namespace.
constexpr int record_doubles(const char* record) {
  for (const Record& known : kRecords) {
    if (same_text(known.name, record)) return known.doubles;
  }
  // A size is never negative, so -1 marks a name that kRecords lacks, such as a misspelt record in
  // a row of kExports.
  return -1;
}

// The position in kExports of the export that calls `slot`, or -1 for an
// unused slot.
constexpr int export_index_at(int slot) {
  // The table is grouped by topic, not sorted by slot, so the whole of it has to be searched. Slot
  // 86, for example, is found at index 14, where hsl_px follows v_px. The result is an index into
  // kExports and must not be used as a slot.
  for (int index = 0; index < kExportCount; ++index) {
    if (kExports[index].slot == slot) return index;
  }
  // Reached for the entries of kUnusedSlots, such as 9, and for numbers outside 0 to kSlots - 1.
  // Callers must check for it before indexing kExports.
  return -1;
}

// True for the forms that end in a record pointer, which are the ones whose rows fill in record
// and copied. TwoInputsStatus is not among them, although it also has an output parameter, because
// that is an int and not a record.
constexpr bool is_bundle(Shape shape) {
  return shape == Shape::Bundle || shape == Shape::FourInputBundle ||
         shape == Shape::BundleNoStatus;
}

// Counts only the doubles passed in, not the handle, the int& or the record pointer. The mangling
// functions repeat their letter for double this many times, so x_pv, with a count of 2, gets "dd"
// under Itanium and "NN" under Microsoft. A wrong count here would make symbol_of return a wrong
// name for decorated exports.
constexpr int input_count(Shape shape) {
  switch (shape) {
    case Shape::OneInput: return 1;
    case Shape::TwoInputs:
    case Shape::TwoInputsStatus:
    case Shape::Bundle:
    case Shape::BundleNoStatus: return 2;
    case Shape::FourInputs:
    case Shape::FourInputBundle: return 4;
    // Constant, Text and Count take the handle alone. The default also catches any form added
    // later, which would silently count as 0 until it gets a case of its own.
    default: return 0;
  }
}

// Test names and messages show an export by its name.
inline void PrintTo(const Export& entry, std::ostream* out) { *out << entry.name; }

// The mangled names of a decorated export's declared form in the two C++ ABIs.
std::string itanium_symbol(const Export& entry);
// Unlike the Itanium name, this one also encodes the result, N for double or X for void. x_pv
// becomes ?x_pv@@YANPEAUrefdll_handle@@NNAEAH@Z here and _Z4x_pvP13refdll_handleddRi there. Both
// functions are meant for decorated rows: they treat any form but TwoInputsStatus as a bundle, and
// its record must not be null.
std::string microsoft_symbol(const Export& entry);

// The symbol the export must carry on this platform: its name, or for decorated
// exports the mangled name of its declared form, Microsoft's on Windows and
// Itanium's elsewhere.
std::string symbol_of(const Export& entry);

}  // namespace expected

#endif  // REFDLL_TESTS_EXPECTED_EXPORTS_H

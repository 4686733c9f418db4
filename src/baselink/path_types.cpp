/*
 * Fills the nine path types with their history names, test indexes, default probe periods in
 * seconds and subscriber bits, and converts probe periods between the table and a configuration
 * block. Dial-up and GSM periods are kept in the configuration in minutes and the rest in seconds,
 * so apply multiplies them by 60 and store divides them by 60.
 */
#include "baselink/path_types.h"

#include "config/config_block.h"

namespace k4 {

// Entries follow PathTypeIndex, but the test index does not: TA uses test 4, TC 5 and TG 3. TD
// shares test index 6 and bit 0x40 with TE.
PathTypeTable::PathTypeTable()
    : types_{{
          {"TK", 0, 180, 120, 0x01, false},
          {"TR", 1, 10, 5, 0x02, false},
          {"TS", 2, 10, 5, 0x04, false},
          {"TA", 4, 0, 0, 0x10, false},
          {"TC", 5, 0, 0, 0x20, false},
          {"TG", 3, 180, 120, 0x08, false},
          {"TE", 6, 180, 120, 0x40, false},
          {"  ", 7, 0, 0, 0x00, false},
          // Not probed: a panel calls in on its own. Its test is the one on
          // the Ethernet test path, as the Ethernet bases' subscribers have.
          {"TD", 6, 0, 0, 0x40, false},
      }} {}

void PathTypeTable::applyConfigPeriods(const ConfigPeriods& periods, bool irregular) {
    // Only dial-up, radio, fixed and GSM are set here; TE and TD keep their constructor periods.
    // For example, tk 3 gives 180 seconds.
    types_[kPathDialUp].probePeriod = periods.tk * 60;
    types_[kPathDialUp].probeRetry = periods.tkr * 60;
    types_[kPathRadio].probePeriod = periods.tr;
    types_[kPathRadio].probeRetry = periods.trr;
    types_[kPathFixed].probePeriod = periods.ts;
    types_[kPathFixed].probeRetry = periods.tsr;
    types_[kPathGsm].probePeriod = periods.tg * 60;
    types_[kPathGsm].probeRetry = periods.tgr * 60;
    // irregular goes to all nine types, including those that are never probed.
    for (auto& type : types_) type.irregular = irregular;
}

void PathTypeTable::storeConfigPeriods(ConfigPeriods& periods) const {
    // Integer division truncates, so a dial-up period of 150 seconds is stored as 2 minutes.
    periods.tk = static_cast<int16_t>(types_[kPathDialUp].probePeriod / 60);
    periods.tkr = static_cast<int16_t>(types_[kPathDialUp].probeRetry / 60);
    periods.tr = static_cast<int16_t>(types_[kPathRadio].probePeriod);
    periods.trr = static_cast<int16_t>(types_[kPathRadio].probeRetry);
    periods.ts = static_cast<int16_t>(types_[kPathFixed].probePeriod);
    periods.tsr = static_cast<int16_t>(types_[kPathFixed].probeRetry);
    periods.tg = static_cast<int16_t>(types_[kPathGsm].probePeriod / 60);
    periods.tgr = static_cast<int16_t>(types_[kPathGsm].probeRetry / 60);
}

} // namespace k4

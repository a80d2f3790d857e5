/*
 * Decides whether the start-up network check passes, first from the address statistics and then
 * from the interface rows.
 */
#include "app/NetworkCheck.h"

namespace corvane {

namespace {

bool Counts(const InterfaceRow& row) {
    if (row.adminStatus != kIfAdminUp) return false;
    switch (row.type) {
    case kIfTypeOther:
        return row.operStatus == kIfOperConnected || row.operStatus == kIfOperOperational;
    case kIfTypeEthernet:
    case kIfTypeTokenRing:
    case kIfTypeFddi:
        return row.operStatus == kIfOperOperational;
    case kIfTypePpp:
    case kIfTypeSlip:
        return row.operStatus == kIfOperConnected;
    // Loopback, IEEE 802.11 and tunnel rows never count.
    default:
        return false;
    }
}

}  // namespace

bool NetworkCheckPasses(const NetworkTable& table) {
    if (!table.statistics) return false;
    // Only the loopback with its one address.
    if (table.statistics->interfaceCount <= 1 && table.statistics->addressCount <= 1) return false;
    if (!table.rows) return false;
    for (const InterfaceRow& row : *table.rows)
        if (Counts(row)) return true;
    return false;
}

}  // namespace corvane

/*
 * Gives the consent enums as text equal to their enumerator names, for uses such as the offline
 * kit's log lines.
 */
#include "publisher/pelra_kit.h"

const char* ToString(ConsentType t) {
    switch (t) {
        case ConsentType::UA: return "UA";
        case ConsentType::NPA: return "NPA";
        case ConsentType::PA: return "PA";
        case ConsentType::NE: return "NE";
        case ConsentType::UNKNOWN: return "UNKNOWN";
    }
    // Reached only by a value outside the enum, such as a cast from 9.
    return "UNKNOWN";
}

const char* ToString(ConsentFormType t) {
    switch (t) {
        case ConsentFormType::NONE: return "NONE";
        case ConsentFormType::ANY: return "ANY";
        case ConsentFormType::NO_PURCHASE: return "NO_PURCHASE";
    }
    return "NONE";
}

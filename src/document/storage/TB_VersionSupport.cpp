/*
 * A stateless test against fixed numbers; 63 falls between the last two.
 */
#include "document/storage/TB_VersionSupport.h"

bool IsVersionSupported(int version)
{
    return version == 30 || version == 31 || (version >= 51 && version <= 62) || version == 64;
}

// Program-wide identity strings, printed by the banner, the protocol and the
// search display.
#pragma once

inline constexpr char THESSIK_VERSION[] = "7.49k (PGN1.5) QV";
inline constexpr char THESSIK_DATE[] = "11-02-2013";
inline constexpr char THESSIK_AUTHOR[] = "by the Thessik developers";

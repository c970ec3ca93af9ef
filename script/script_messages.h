// The summary lines that the script reader prints, exactly as the console shows them.
// Several labels are padded with runs of spaces so that their values line up.
#pragma once

inline constexpr const char* kRollIncrementMessage = "Roll  increment :%i\n";
inline constexpr const char* kYawIncrementMessage = "Yaw   increment :%i\n";
inline constexpr const char* kPitchIncrementMessage = "Pitch increment :%i\n";
inline constexpr const char* kRollMessage = "Roll :%i\n";
inline constexpr const char* kYawMessage = "Yaw  :%i\n";
inline constexpr const char* kPitchMessage = "Pitch:%i\n";
inline constexpr const char* kScreenOffsetsMessage = "Screen offsets      X:%i       Y:%i\n";
inline constexpr const char* kWindShiftMessage = "Wind shift   X:%i       Y:%i\n";
inline constexpr const char* kDotModeMessage = "3d mode:DOT\n";
inline constexpr const char* kPolygonsModeMessage = "3d mode:POLYGONS\n";
inline constexpr const char* kObjectCountMessage = "Number of objects:%i\n";
inline constexpr const char* kDurationMessage = "Duration of object %i    :%i\n";
inline constexpr const char* kXSkewMessage = "X skew :%i/10\n";
inline constexpr const char* kYSkewMessage = "Y skew :%i/10\n";
// The line's own text from column 1, then the label.
inline constexpr const char* kMorphPeriodsMessage = "%sPeriods of time for object morphs:%i\n";
// A picture row keeps its own line feed, so each echoed row is followed by an empty line.
inline constexpr const char* kPictureRowEcho = "%s\n";
inline constexpr const char* kDotCountMessage = "Number of dots in object %i     :%i\n";
inline constexpr const char* kPressAnyKeyMessage = "Press any key to begin.\n\n";

/*
 * Applies one script line to the scene: the letter in column 0 picks a handler, which reads fixed
 * columns, stores the value, reports it to the observer and prints a summary. The handlers keep no
 * state of their own, so a later line overwrites what an earlier one set. Lines that match no
 * handler change nothing, which is how comment lines pass through.
 */
#include "script/setting_commands.h"

#include "common/wrap.h"
#include "script/fixed_fields.h"
#include "script/script_messages.h"
#include "script/script_observer.h"

namespace {

// In "ir 045" the value 045 fills columns 3 to 5, and column 2 is not looked at.
constexpr int kValueColumn = 3;  // i, s and h lines
constexpr int kValueWidth = 3;
// In "w 010 002" X fills columns 2 to 4 and Y columns 6 to 8.
constexpr int kWindXColumn = 2;
constexpr int kWindYColumn = 6;
constexpr int kWindFieldWidth = 3;
constexpr std::int16_t kWindRowBytes = 320;  // one wind step in Y is one screen row
constexpr int kModeColumn = 2;
constexpr int kObjectNumberColumn = 3;
// In "ol 2  150" the object number is in column 3 and the duration in columns 6 to 8; the two
// columns between are skipped.
constexpr int kDurationColumn = 6;
constexpr int kDurationWidth = 3;
constexpr int kSkewAxisColumn = 2;
// In "tsx 05" the axis is in column 2 and the value in columns 4 and 5.
constexpr int kSkewColumn = 4;
constexpr int kSkewWidth = 2;
constexpr int kMorphPeriodsColumn = 2;
constexpr int kMorphPeriodsWidth = 2;

using Line = const char (&)[kLineBufferSize];

std::int16_t valueField(Line line) {
    return readDigitField(line, kValueColumn, kValueWidth);
}

// Each branch stores first and then reports and prints the stored setting, so the observer and the
// console show what the scene holds. An unknown axis letter changes and prints nothing.
void applyIncrement(Line line, SceneSettings& settings) {
    switch (line[1]) {
        case 'r':
            settings.rollIncrement = valueField(line);
            noteScriptSetting(ScriptSetting::rollIncrement, settings.rollIncrement);
            platformPrint(kRollIncrementMessage, settings.rollIncrement);
            break;
        case 'y':
            settings.yawIncrement = valueField(line);
            noteScriptSetting(ScriptSetting::yawIncrement, settings.yawIncrement);
            platformPrint(kYawIncrementMessage, settings.yawIncrement);
            break;
        case 'p':
            settings.pitchIncrement = valueField(line);
            noteScriptSetting(ScriptSetting::pitchIncrement, settings.pitchIncrement);
            platformPrint(kPitchIncrementMessage, settings.pitchIncrement);
            break;
        default:
            break;
    }
}

void applyStartAngle(Line line, SceneSettings& settings) {
    switch (line[1]) {
        case 'r':
            settings.roll = valueField(line);
            noteScriptSetting(ScriptSetting::roll, settings.roll);
            platformPrint(kRollMessage, settings.roll);
            break;
        case 'y':
            settings.yaw = valueField(line);
            noteScriptSetting(ScriptSetting::yaw, settings.yaw);
            platformPrint(kYawMessage, settings.yaw);
            break;
        case 'p':
            settings.pitch = valueField(line);
            noteScriptSetting(ScriptSetting::pitch, settings.pitch);
            platformPrint(kPitchMessage, settings.pitch);
            break;
        default:
            break;
    }
}

// Printed for every h line, also when column 1 names no axis.
void applyScreenOffset(Line line, SceneSettings& settings) {
    if (line[1] == 'x') {
        settings.screenOffsetX = valueField(line);
        noteScriptSetting(ScriptSetting::screenOffsetX, settings.screenOffsetX);
    } else if (line[1] == 'y') {
        settings.screenOffsetY = valueField(line);
        noteScriptSetting(ScriptSetting::screenOffsetY, settings.screenOffsetY);
    } else {
        noteScriptSetting(ScriptSetting::screenOffsetsShown, 0);
    }
    // One line sets at most one axis but both are printed, so the other shows the value it already
    // had.
    platformPrint(kScreenOffsetsMessage, settings.screenOffsetX, settings.screenOffsetY);
}

void applyWind(Line line, SceneSettings& settings) {
    const std::int16_t x = readDigitField(line, kWindXColumn, kWindFieldWidth);
    const std::int16_t y = readDigitField(line, kWindYColumn, kWindFieldWidth);
    // Printed before the two values are folded into one, since the separate X and Y are not kept.
    platformPrint(kWindShiftMessage, x, y);
    // X 10 and Y 2 give 10 + 320 * 2 = 650. From Y 103 on the product, 32960, is beyond the signed
    // 16-bit range.
    settings.windShift = add16(x, mul16(kWindRowBytes, y));
    noteScriptSetting(ScriptSetting::windShift, settings.windShift);
}

// An m line affects only the od lines after it, because readObjectPicture reads a picture only if
// the mode is DOT at that moment. A character other than 1 or 2 keeps the current mode and prints
// nothing.
void applyRenderMode(Line line, SceneSettings& settings) {
    if (line[kModeColumn] == '1') {
        settings.renderMode = RenderMode::dot;
        noteScriptSetting(ScriptSetting::renderMode, static_cast<int>(RenderMode::dot));
        platformPrint(kDotModeMessage);
    } else if (line[kModeColumn] == '2') {
        settings.renderMode = RenderMode::polygons;
        noteScriptSetting(ScriptSetting::renderMode, static_cast<int>(RenderMode::polygons));
        platformPrint(kPolygonsModeMessage);
    }
}

// o s and o l; o d (a picture) is handled by the reader itself.
void applyObjectSetting(Line line, Scene& scene) {
    // Both commands take the number from this single character, so "os 12" uses just the 1. The
    // field is reported inside the branches, which keeps other second letters out of the
    // observer's record.
    const std::int16_t number = digitValue(line[kObjectNumberColumn]);
    if (line[1] == 's') {
        scene.settings.objectCount = number;
        noteScriptField(kObjectNumberColumn, 1, number);
        noteScriptSetting(ScriptSetting::objectCount, number);
        platformPrint(kObjectCountMessage, number);
    } else if (line[1] == 'l') {
        noteScriptField(kObjectNumberColumn, 1, number);
        const std::int16_t duration = readDigitField(line, kDurationColumn, kDurationWidth);
        noteScriptSetting(ScriptSetting::objectDuration, duration, number);
        // A number outside 1..9 names no slot: the line is reported but changes nothing.
        if (number >= 1 && number <= kObjectSlots) {
            // Object numbers start at 1 and slots at 0, so object 1 uses slot 0; the test above
            // keeps the index inside the array.
            scene.objects.slot[number - 1].duration = duration;
        }
        platformPrint(kDurationMessage, number, duration);
    }
}

void applySkew(Line line, SceneSettings& settings) {
    if (line[1] != 's') return;
    if (line[kSkewAxisColumn] == 'x') {
        // The value counts tenths, as the summary shows: 5 is printed as 5/10.
        settings.xSkew = readDigitField(line, kSkewColumn, kSkewWidth);
        noteScriptSetting(ScriptSetting::xSkew, settings.xSkew);
        platformPrint(kXSkewMessage, settings.xSkew);
    } else if (line[kSkewAxisColumn] == 'y') {
        settings.ySkew = readDigitField(line, kSkewColumn, kSkewWidth);
        noteScriptSetting(ScriptSetting::ySkew, settings.ySkew);
        platformPrint(kYSkewMessage, settings.ySkew);
    }
}

// The label goes after the rest of the line, whose own line feed starts a new console
// line. The value is printed as the signed number that the field gave.
void applyMorphPeriods(Line line, SceneSettings& settings) {
    const std::int16_t periods = readDigitField(line, kMorphPeriodsColumn, kMorphPeriodsWidth);
    // The cast turns a negative field into a large count: -1 becomes 65535, while the console
    // still prints -1.
    settings.morphPeriods = static_cast<std::uint16_t>(periods);
    noteScriptSetting(ScriptSetting::morphPeriods, settings.morphPeriods);
    // Starting at line + 1 drops the z. The script text is passed as an argument, not as the
    // format, so a percent sign in it is printed as it stands.
    platformPrint(kMorphPeriodsMessage, line + 1, periods);
}

}  // namespace

void applySettingCommand(Line line, Scene& scene) {
    switch (line[0]) {
        case 'i':
            applyIncrement(line, scene.settings);
            break;
        case 's':
            applyStartAngle(line, scene.settings);
            break;
        case 'h':
            applyScreenOffset(line, scene.settings);
            break;
        case 'w':
            applyWind(line, scene.settings);
            break;
        case 'm':
            applyRenderMode(line, scene.settings);
            break;
        case 'o':
            // readScript keeps od lines away from here because picture rows follow them in the
            // file; an od line passed in would match neither branch and do nothing.
            applyObjectSetting(line, scene);
            break;
        case 't':
            applySkew(line, scene.settings);
            break;
        case 'z':
            applyMorphPeriods(line, scene.settings);
            break;
        default:
            break;
    }
}

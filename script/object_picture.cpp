// Object pictures: 25 rows of the script in which a full stop marks a dot. Row r and
// column c give the dot (10r - 120, 120 - 10c, 0), so picture rows run along the x axis.
#include <cstring>

#include "common/wrap.h"
#include "script/fixed_fields.h"
#include "script/script.h"
#include "script/script_lines.h"
#include "script/script_messages.h"
#include "script/script_observer.h"

namespace {

constexpr int kPictureRows = 25;
constexpr int kPictureColumns = 25;
constexpr int kFirstPictureColumn = 1;  // position 0 of a row is not part of the picture
constexpr std::int16_t kGridStep = 10;
constexpr std::int16_t kGridHalfSpan = 120;
constexpr char kDotMark = '.';
constexpr int kExitPictureLimits = 5;

// The picture reader's own row buffer, apart from the reader's line buffer.
char rowBuffer[kLineBufferSize] = {};

// Where the row's text ends: at its line feed or its zero byte, whichever comes first.
// Positions from there on are empty, whatever an earlier row left behind them.
int rowLength(const char (&row)[kLineBufferSize]) {
    int length = 0;
    while (length < kLineBufferSize && row[length] != '\0' && row[length] != '\n') ++length;
    return length;
}

[[noreturn]] void stopTooManyDots(int objectNumber) {
    const ScriptPosition& position = scriptPosition();
    platformReportError("%s:%li: object %i has more than %i dots", position.path,
                        static_cast<long>(position.linesRead), objectNumber, kMaxDotsPerPicture);
    platformExit(kExitPictureLimits);
}

[[noreturn]] void stopBadObjectNumber(char objectNumber) {
    const ScriptPosition& position = scriptPosition();
    const auto code = static_cast<unsigned char>(objectNumber);
    if (code >= '0' && code <= '9') {
        platformReportError("%s:%li: object number %c is outside 1..9", position.path,
                            static_cast<long>(position.linesRead), objectNumber);
    } else if (code > ' ' && code < 0x7f) {
        platformReportError("%s:%li: object number '%c' is outside 1..9", position.path,
                            static_cast<long>(position.linesRead), objectNumber);
    } else {
        platformReportError("%s:%li: object number (character code %u) is outside 1..9",
                            position.path, static_cast<long>(position.linesRead), code);
    }
    platformExit(kExitPictureLimits);
}

}  // namespace

void readObjectPicture(PlatformTextFile* file, char objectNumber, Scene& scene) {
    if (scene.settings.renderMode != RenderMode::dot) {
        noteScriptEvent(ScriptEventKind::pictureSkipped, 0, digitValue(objectNumber));
        return;
    }

    const int slot = digitValue(objectNumber) - 1;
    noteScriptEvent(ScriptEventKind::pictureStart, 0, slot + 1);
    const bool slotExists = slot >= 0 && slot < kObjectSlots;
    std::int16_t dots = 0;
    for (int row = 0; row < kPictureRows; ++row) {
        if (!readScriptLine(file, rowBuffer)) break;
        noteScriptLine(ScriptEventKind::pictureRow, rowBuffer, row);
        platformPrint(kPictureRowEcho, rowBuffer);
        const int length = rowLength(rowBuffer);
        for (int column = 0; column < kPictureColumns; ++column) {
            const int position = column + kFirstPictureColumn;
            if (position >= length || rowBuffer[position] != kDotMark) continue;
            if (dots >= kMaxDotsPerPicture) stopTooManyDots(slot + 1);
            if (!slotExists) stopBadObjectNumber(objectNumber);
            SceneObject& object = scene.objects.slot[slot];
            object.x[dots] = to16(kGridStep * row - kGridHalfSpan);
            object.y[dots] = to16(kGridHalfSpan - kGridStep * column);
            object.z[dots] = 0;
            noteScriptEvent(ScriptEventKind::dot, row, slot + 1, column);
            ++dots;
        }
    }
    if (slotExists) scene.objects.slot[slot].dotCount = dots;
    noteScriptEvent(ScriptEventKind::pictureEnd, dots, slot + 1);
    platformPrint(kDotCountMessage, slot + 1, dots);
}

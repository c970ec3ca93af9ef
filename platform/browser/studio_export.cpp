// The scene studio's calls into the module, on an instance of its own (nothing is shown):
//
// smokedots_picture_block(path, kind, width, height, invert, object): the od block that
// --picture prints for the drawing in the file at path, made by the same code. kind 0: the
// file is a text drawing; kind 1: width x height grey bytes followed by as many alpha bytes
// (the page decodes the image; alpha all 255 counts as no transparency). More than 291 dots
// are thinned evenly, as --thin does. Returns JSON text:
//   {"block":"od N\n...","dots":D,"thinnedFrom":T,"error":"..."}
//
// smokedots_screen_reach(path): where the dots of each picture land over every angle the
// rotation reaches, for the page's overlay:
//   {"drawn":[x0,y0,x1,y1],"objects":[{"object":N,"steps":S,"stepsClipped":C,
//     "reach":[minX,minY,maxX,maxY],"outside":[[x,y],...]}]}
// "outside" holds each distinct spot (16-bit screen coordinates) where a dot falls off
// the drawn rectangle, at most kOutsideLimit of them per object.
//
// smokedots_cell_reach(path): for the painter's grid, which of a picture's 625 places
// would put a dot off the drawn rectangle at some angle the scene's rotation reaches: 625
// characters, '1' for such a place, '0' for one always on the screen, the place of
// picture row r and column c at index 25 c + r (the painter's cells, upright as on the
// screen); empty when the scene's settings cannot be read.
//
// The texts stay valid until the next call of the same function.
#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "authoring/picture_drawing.h"
#include "authoring/scene_reach.h"
#include "authoring/scene_reading.h"
#include "motion/motion.h"
#include "platform/browser/json_text.h"

namespace {

constexpr int kMaxDots = 291;
constexpr std::size_t kOutsideLimit = 4000;
// The rectangle toScreen keeps: a 3 x 3 dot stamped at its edge stays in rows 3..196 and
// columns 1..318 of the buffer.
constexpr int kDrawnFirstX = 10, kDrawnLastX = 308, kDrawnFirstY = 6, kDrawnLastY = 194;

std::string fileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool drawingOf(const std::string& bytes, int kind, int width, int height, bool invert,
               DrawingGrid& grid, std::string& error) {
    if (kind == 0) return textDrawing(bytes, grid, error);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || bytes.size() != 2 * pixels) {
        error = "the image's pixels did not arrive whole";
        return false;
    }
    const auto* grey = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t* alpha = grey + pixels;
    bool transparent = false;
    for (std::size_t i = 0; i < pixels && !transparent; ++i) transparent = alpha[i] != 255;
    grid = imageDrawing(width, height, grey, transparent ? alpha : nullptr, invert);
    if (countDots(grid) == 0) {
        error = "the image has no dots at " + std::to_string(grid.width) + "x" +
                std::to_string(grid.height) + (invert ? "" : " (invert takes the other shade)");
        return false;
    }
    return true;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_picture_block(const char* path, int kind,
                                                                    int width, int height,
                                                                    int invert, int object) {
    static std::string json;
    DrawingGrid grid;
    std::string error;
    std::string block;
    int dots = 0;
    int thinnedFrom = 0;
    if (drawingOf(fileBytes(path), kind, width, height, invert != 0, grid, error)) {
        dots = countDots(grid);
        if (dots > kMaxDots) {
            thinnedFrom = dots;
            thinDots(grid, kMaxDots);
            dots = countDots(grid);
        }
        block = pictureBlock(object, grid);
    }
    json = "{\"block\":";
    appendJsonString(json, block);
    json += ",\"dots\":" + std::to_string(dots) +
            ",\"thinnedFrom\":" + std::to_string(thinnedFrom) + ",\"error\":";
    appendJsonString(json, error);
    json += '}';
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_screen_reach(const char* path) {
    static std::string json;
    const SceneReading reading = readSceneObserved(path);
    json = "{\"drawn\":[" + std::to_string(kDrawnFirstX) + "," + std::to_string(kDrawnFirstY) +
           "," + std::to_string(kDrawnLastX) + "," + std::to_string(kDrawnLastY) +
           "],\"objects\":[";
    if (reading.scene) {
        const Scene& scene = *reading.scene;
        const std::vector<SceneSettings> steps = reachedAngles(scene.settings);
        bool firstObject = true;
        for (int slot = 0; slot < kObjectSlots; ++slot) {
            const SceneObject& object = scene.objects.slot[slot];
            if (object.dotCount <= 0) continue;
            const ScreenReach reach = objectReach(object, steps);
            std::set<std::pair<int, int>> outside;
            const int dots = std::min<int>(object.dotCount, kSlotCapacity);
            for (const SceneSettings& step : steps) {
                if (reach.stepsClipped == 0 || outside.size() >= kOutsideLimit) break;
                SceneSettings turned = step;
                ShowState state;
                const Wobble wobble = frameWobble(turned);
                for (int i = 0; i < dots && outside.size() < kOutsideLimit; ++i) {
                    PointList list;
                    toScreen(projectPoint(turned, state, object.x[i], object.y[i], object.z[i]),
                             turned, wobble, list);
                    if (list.count == 0) outside.emplace(list.screenX[0], list.screenY[0]);
                }
            }
            if (!firstObject) json += ',';
            firstObject = false;
            json += "{\"object\":" + std::to_string(slot + 1) +
                    ",\"steps\":" + std::to_string(steps.size()) +
                    ",\"stepsClipped\":" + std::to_string(reach.stepsClipped) + ",\"reach\":[" +
                    std::to_string(reach.minX) + "," + std::to_string(reach.minY) + "," +
                    std::to_string(reach.maxX) + "," + std::to_string(reach.maxY) +
                    "],\"outside\":[";
            bool firstSpot = true;
            for (const auto& [x, y] : outside) {
                if (!firstSpot) json += ',';
                firstSpot = false;
                json += "[" + std::to_string(x) + "," + std::to_string(y) + "]";
            }
            json += "]}";
        }
    }
    json += "]}";
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_cell_reach(const char* path) {
    constexpr int kSide = 25;
    constexpr int kGridStep = 10, kGridHalfSpan = 120;  // as the picture reader places dots
    static std::string cells;
    cells.clear();
    const SceneReading reading = readSceneObserved(path);
    if (!reading.scene) return cells.c_str();
    const std::vector<SceneSettings> steps = reachedAngles(reading.scene->settings);
    cells.assign(kSide * kSide, '0');
    for (const SceneSettings& step : steps) {
        SceneSettings turned = step;
        ShowState state;
        const Wobble wobble = frameWobble(turned);
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                char& cell = cells[static_cast<std::size_t>(column * kSide + row)];
                if (cell == '1') continue;
                PointList list;
                toScreen(
                    projectPoint(turned, state,
                                 static_cast<std::int16_t>(kGridStep * row - kGridHalfSpan),
                                 static_cast<std::int16_t>(kGridHalfSpan - kGridStep * column), 0),
                    turned, wobble, list);
                if (list.count == 0) cell = '1';
            }
        }
    }
    return cells.c_str();
}

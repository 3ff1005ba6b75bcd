#pragma once

#include "board/Block.h"
#include "board/BoardModel.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "runtime/SilentAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glint::test {

// The picture format below, for the board's rules alone: clears the model and lays the picture on it.
inline void layGrid(BoardModel& model, const std::vector<std::string>& picture) {
    model.clear();
    const int first = picture.size() > static_cast<std::size_t>(BoardModel::FIELD_ROWS)
                          ? 0
                          : BoardModel::FIELD_ROWS - static_cast<int>(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i)
        for (int c = 0; c < BoardModel::COLUMNS && c < static_cast<int>(picture[i].size()); ++c) {
            const char ch = picture[i][static_cast<std::size_t>(c)];
            model.set(first + static_cast<int>(i), c,
                      ch == '.'   ? BoardModel::EMPTY
                      : ch == 'B' ? GameConfig::Bomb_Color
                      : ch == 'R' ? GameConfig::RowBomb_Color
                      : ch == 'C' ? GameConfig::ColBomb_Color
                                  : ch - '0');
        }
}

// The model's rows from `from` to the staging row, in the picture format.
inline std::vector<std::string> gridPicture(const BoardModel& model, int from) {
    std::vector<std::string> rows;
    for (int r = from; r < BoardModel::ROWS; ++r) {
        std::string row;
        for (int c = 0; c < BoardModel::COLUMNS; ++c) {
            const int code = model.at(r, c);
            row += code == BoardModel::EMPTY           ? '.'
                   : code == GameConfig::Bomb_Color    ? 'B'
                   : code == GameConfig::RowBomb_Color ? 'R'
                   : code == GameConfig::ColBomb_Color ? 'C'
                                                       : static_cast<char>('0' + code);
        }
        rows.push_back(row);
    }
    return rows;
}

// Clears the page's grid and lays the picture's rows on the bottom of it (14 rows: the whole grid, staging
// row included): '.' empty, '0'-'4' a jewel, 'B', 'R', 'C' a plain, row or column bomb. The page's rules
// get the same picture.
inline void layGrid(MainPage& page, const std::vector<std::string>& picture) {
    if (BoardModel* model = page.board())
        layGrid(*model, picture);
    constexpr int DX = GameConfig::DIMENSION_X;
    constexpr int DY = GameConfig::DIMENSION_Y;
    for (auto& row : page.blocks)
        for (auto& cell : row) {
            if (Block* b = cell.get())
                b->object().destroy();
            cell.reset();
        }
    const int first =
        picture.size() > static_cast<std::size_t>(DY) ? 0 : DY - static_cast<int>(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int row = first + static_cast<int>(i);
        ASSERT_EQ(picture[i].size(), static_cast<std::size_t>(DX)) << "row " << i;
        for (int c = 0; c < DX; ++c) {
            const char ch = picture[i][static_cast<std::size_t>(c)];
            if (ch == '.')
                continue;
            const int bomb = ch == 'B'   ? GameConfig::Bomb_Color
                             : ch == 'R' ? GameConfig::RowBomb_Color
                             : ch == 'C' ? GameConfig::ColBomb_Color
                                         : -1;
            Block* b = page.newBlock(c, row, bomb < 0 ? ch - '0' : 0, false);
            if (bomb >= 0)
                b->setBomb(bomb);
            publicMethods::Set2AryBlock(page.blocks, row, c, b, false);
        }
    }
}

// How often a clip has played since the audio's history was last cleared.
inline int timesPlayed(const SilentAudio& audio, const std::string& clip) {
    return static_cast<int>(std::count_if(audio.history().begin(), audio.history().end(),
                                          [&](const SilentAudio::Played& p) { return p.clip == clip; }));
}

} // namespace glint::test

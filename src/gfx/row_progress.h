#pragma once
// TRowProgress: how a long piece of work over a picture's rows (encoding it into a file) reports
// and is stopped: told the rows done so far and the rows in all, between batches of rows; false
// stops the work, which then fails with an error of kind Cancelled. None: it runs to the end.

#include <functional>

namespace moravane {

using TRowProgress = std::function<bool(int rowsDone, int rows)>;

}  // namespace moravane

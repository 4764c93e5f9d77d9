// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin::thumbnailer {

// For as long as it lives, what the libraries print on standard error goes
// nowhere: libpng and fontconfig print their complaints about a hostile
// picture themselves, past Qt's message handler, and a file manager reads
// one line of reason there. Standard error is restored when it ends.
class QuietStandardError {
 public:
  QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  ~QuietStandardError();

 private:
  int saved_ = -1;  // the real standard error, or -1 when it was left alone
};

}  // namespace korvalin::thumbnailer

// The generic part of the saved player record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

struct DataBase {
  DataBase() = default;
  DataBase(const DataBase&) = default;
  DataBase& operator=(const DataBase&) = default;
  virtual ~DataBase() = default;
  /// A deep copy of the same record type.
  virtual std::unique_ptr<DataBase> Clone() const { return std::make_unique<DataBase>(*this); }
  /// As typed by the player; empty until chosen.
  std::string Name;
  int64_t Money = 0;
  /// The day the daily sign-in was last offered, "MM/dd/yyyy".
  std::string Date;
  int32_t SignInDays = 0;
  int32_t BestScore = 0;
};

}  // namespace morvane

// The database's exception classes. Each carries only its message text,
// formatted with the file name or key where the text has a placeholder.
#pragma once

#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace qdb {

class EQDBError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

#define VI36_QDB_ERROR(Name, Base) \
  class Name : public Base {       \
   public:                         \
    using Base::Base;              \
  };

VI36_QDB_ERROR(EQDBListError, EQDBError)
VI36_QDB_ERROR(EQDBFileError, EQDBError)
VI36_QDB_ERROR(EQDBIndexError, EQDBError)
VI36_QDB_ERROR(EQDBInvalidPW, EQDBError)
VI36_QDB_ERROR(EQDBNoCompress, EQDBError)
// An item larger than its reader allows: refused, not expanded further.
VI36_QDB_ERROR(EQDBItemTooLarge, EQDBFileError)
VI36_QDB_ERROR(EQDBBadKey, EQDBError)
VI36_QDB_ERROR(EQDBOutOfBounds, EQDBIndexError)
VI36_QDB_ERROR(EQDBNoData, EQDBIndexError)
VI36_QDB_ERROR(EQDBReadOnly, EQDBIndexError)
VI36_QDB_ERROR(EQDBNoFile, EQDBIndexError)

#undef VI36_QDB_ERROR

// The database's message texts; "%s" is filled with the file name or the key.
inline constexpr std::string_view kMsgNoFile = "Illegal operation - no file assigned";
inline constexpr std::string_view kMsgReadOnly = "%s is marked as read-only";
inline constexpr std::string_view kMsgNoData = "File %s is empty";
inline constexpr std::string_view kMsgOutOfBounds = "The list index is out of bounds";
inline constexpr std::string_view kMsgBadKey = "The key '%s' does not exist";
inline constexpr std::string_view kMsgInvalidPassword = "The password you have provided is invalid";
inline constexpr std::string_view kMsgNoMemoryForIndex =
    "Not enough memory to extend the index to %s";
inline constexpr std::string_view kMsgDuplicateKey = "Duplicate keys are not allowed";
inline constexpr std::string_view kMsgNotValid = "The file %s is not a valid QDB file";
inline constexpr std::string_view kMsgNoTempFile = "Could not create a necessary temporary file";
inline constexpr std::string_view kMsgTooLarge =
    "The file %s would grow beyond the 2 GB that its format can hold";
inline constexpr std::string_view kMsgKeyTooLong = "The key '%s' is longer than 255 characters";

}  // namespace qdb

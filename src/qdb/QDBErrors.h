// The database's exception classes. Each carries only its message text,
// formatted with the file name or key where the text has a placeholder.
#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace qdb {

class EQDBError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

#define VI36_QDB_ERROR(Name, Base)  \
  class Name : public Base {        \
   public:                          \
    using Base::Base;               \
  };

VI36_QDB_ERROR(EQDBListError, EQDBError)
VI36_QDB_ERROR(EQDBFileError, EQDBError)
VI36_QDB_ERROR(EQDBIndexError, EQDBError)
VI36_QDB_ERROR(EQDBInvalidPW, EQDBError)
VI36_QDB_ERROR(EQDBNoCompress, EQDBError)
VI36_QDB_ERROR(EQDBBadKey, EQDBError)
VI36_QDB_ERROR(EQDBOutOfBounds, EQDBIndexError)
VI36_QDB_ERROR(EQDBNoData, EQDBIndexError)
VI36_QDB_ERROR(EQDBReadOnly, EQDBIndexError)
VI36_QDB_ERROR(EQDBNoFile, EQDBIndexError)

#undef VI36_QDB_ERROR

}  // namespace qdb

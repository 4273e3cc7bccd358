#pragma once
// The numbers of the query interface shared by the contact, call-log and mail stores.
namespace Trelin::database {

enum Operator : int { Equals = 0, DoesNotEqual = 1, Like = 2, LT = 3, GT = 4, LTE = 5, GTE = 6 };

enum BooleanOperator : int { And = 0, Or = 1 };

enum SortDirection : int { Ascending = 0, Descending = 1 };

enum DatabaseOperationResult : int {
    Success = 0,
    DoesNotExist = 1,
    DuplicateEntry = 2,
    NoPrimaryKey = 3,
    BadField = 4,
    InvalidOperation = 5,
    Unknown = 6,
};

} // namespace Trelin::database

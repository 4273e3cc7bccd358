/*
 * Gives each kind of message a fixed integer value, from zero up.
 */
#pragma once
namespace Trelin::database {

enum MessageType : int { Email = 0, SMS = 1, MMS = 2, Other = 3 };

} // namespace Trelin::database

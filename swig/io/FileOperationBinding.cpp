// Script class "FileOperation": synchronous file calls inside the device root.
#include "foundation/SwigBinding.h"
#include "services/io/FileOperation.h"
#include "swig/io/ioluabindings.h"

namespace Trelin::swig {

void LinkFileOperationBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::IO::FileOperation;

const ClassBinding<FileOperation> s_files(IoModule(), {
    .name = "FileOperation",
    .pretty = "Trelin::IO::FileOperation *",
    .constructor = Constructor<FileOperation>,
    .destructor = DeleteObject<FileOperation>,
    .methods = {
        {"FindFile", Method<&FileOperation::FindFile>},
        {"DelDir", Method<&FileOperation::DelDir>},
        {"DelFile", Method<&FileOperation::DelFile>},
        {"Move", Method<&FileOperation::Move>},
        // The whole size: a 16.16 form would keep only its low 16 bits.
        {"FileSize", Method<&FileOperation::FileSize>},
    },
});

} // namespace

} // namespace Trelin::swig

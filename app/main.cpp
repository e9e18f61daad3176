#include "app/program.h"
#include "os/base/process.h"
#include "platform/system_info.h"

ZQ_FILE_VERSION(1, 0, 0, 1);

int main()
{
    CRZProgram program(os::CommandLineArgs());
    return program.Run();
}

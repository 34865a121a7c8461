// vandras: the Vandra server program (ZRK_VandraProcess).
#include "agents/ZRK_VandraProcess.h"

int main(int argc, char** argv)
{
    return ZRK_VandraProcess::Main(argc, argv);
}

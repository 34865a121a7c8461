#pragma once
// Writes the command file of the regression tests, "vandra_test_command.xml"
// in the private temporary folder, in the brief form ZRK_ClsCommand::ImportXml
// reads:
//
//   <classify name='Vandra Test Command'>
//       <directories>
//           <directory>...</directory>
//       </directories>
//       <plugin>...</plugin>
//       <scanners>N</scanners>
//       <streams>N</streams>
//   </classify>
//
// Names are written with XML entities; a directory name holding a control
// byte, which XML 1.0 cannot carry, is refused rather than changed.
//
// Threads: one thread per writer.
#include "base/ZRK_XmlExporter.h"

#include <cstdint>

template <class T> class ZRK_List;

class ZRK_ClsXml : public ZRK_XmlExporter
{
  public:
    static constexpr const char* kCommandName = "Vandra Test Command";
    static constexpr const char* kFileName = "vandra_test_command.xml";

    // Valid when the temporary folder is there and the opening element is
    // written ("Cannot get temp directory" at level 5 otherwise).
    explicit ZRK_ClsXml(WPQ_Config* config);
    ~ZRK_ClsXml() override = default;
    void Destroy() override { delete this; }

    int AddDirectories(ZRK_List<uint32_t>* directories);
    // plugin null or empty: the default plug-in.
    int AddOptions(const char* plugin, uint32_t scanners, uint32_t streams);
    // Closes the command and writes the file. 1 on success.
    int SaveCommand();
    const char* GetPath() const { return m_path; }

  private:
    char m_path[4096] = "";
};

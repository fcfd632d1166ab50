<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Update</name>
    <message>
        <source>新版本无法运行，已恢复原版本。</source>
        <translation>The new version did not run. The previous version has been restored.</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>正在检查更新</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <source>当前版本：V%1    最新版本：V%2</source>
        <translation>Current version: V%1    Latest version: V%2</translation>
    </message>
    <message>
        <source>正在关闭 %1</source>
        <translation>Closing %1</translation>
    </message>
    <message>
        <source>正在下载新版本 V%1</source>
        <translation>Downloading version V%1</translation>
    </message>
    <message>
        <source>已接收 %1</source>
        <translation>%1 received</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>更新完成！正在启动！</source>
        <translation>Update complete! Starting...</translation>
    </message>
    <message>
        <source>程序名称无效，无法更新。</source>
        <translation>The program name is invalid. Cannot update.</translation>
    </message>
    <message>
        <source>未设置更新服务器，无法检查更新。</source>
        <translation>No update server is set. Cannot check for updates.</translation>
    </message>
    <message>
        <source>检查更新失败，请重试。</source>
        <translation>Checking for updates failed. Please try again.</translation>
    </message>
    <message>
        <source>已是最新版本！</source>
        <translation>You have the latest version!</translation>
    </message>
    <message>
        <source>无法关闭正在运行的程序，请关闭后重试。</source>
        <translation>The running program could not be closed. Please close it and try again.</translation>
    </message>
    <message>
        <source>文件校验失败，请重试。</source>
        <translation>The file failed verification. Please try again.</translation>
    </message>
    <message>
        <source>新程序文件过大，已拒绝。</source>
        <translation>The new program file is too large and was refused.</translation>
    </message>
    <message>
        <source>服务器未提供文件长度或校验值，无法确认下载完整。</source>
        <translation>The server sent neither the file&apos;s length nor its checksum, so the download cannot be confirmed complete.</translation>
    </message>
    <message>
        <source>下载失败，请重试。</source>
        <translation>The download failed. Please try again.</translation>
    </message>
    <message>
        <source>替换程序失败，请重试。</source>
        <translation>The program could not be replaced. Please try again.</translation>
    </message>
    <message>
        <source>新程序无法启动，请重试。</source>
        <translation>The new program could not be started. Please try again.</translation>
    </message>
</context>
</TS>

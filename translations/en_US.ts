<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AdvanceKeySetWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>当前按键：%1</source>
        <translation>Current key: %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>AdvanceTypeChooseWindow</name>
    <message>
        <source>动态键程（DKS）</source>
        <translation>Dynamic keystroke (DKS)</translation>
    </message>
    <message>
        <source>单个按键实现4种功能:您可以根据4种不同的按压程度绑定1至4种功能。</source>
        <translation>Up to 4 functions on one key, one for each of 4 press depths.</translation>
    </message>
    <message>
        <source>多点触发（MPT）</source>
        <translation>Multi-point trigger (MPT)</translation>
    </message>
    <message>
        <source>单个按键可在三个不用的深度触发三个不同的按键。</source>
        <translation>One key triggers three different keys at three different depths.</translation>
    </message>
    <message>
        <source>按住/单击（MT）</source>
        <translation>Hold / tap (MT)</translation>
    </message>
    <message>
        <source>单个按键实现2种功能:按住按键为一种，单击按键为另一种。</source>
        <translation>Two functions on one key: one when held, one when tapped.</translation>
    </message>
    <message>
        <source>切换开关（TGL）</source>
        <translation>Toggle (TGL)</translation>
    </message>
    <message>
        <source>单击按键可开关持续触发。按住按键则为正常触发行为。</source>
        <translation>A tap toggles continuous triggering; a hold acts as usual.</translation>
    </message>
    <message>
        <source>释放触发（END）</source>
        <translation>Release trigger (END)</translation>
    </message>
    <message>
        <source>单个按键可在松开时发送另一个按键。</source>
        <translation>One key sends another key when it is released.</translation>
    </message>
    <message>
        <source>SOCD（SOCD）</source>
        <translation>SOCD (SOCD)</translation>
    </message>
    <message>
        <source>绑定两个按键，后按下的按键会强制释放前一个按键，同一时刻只会触发一个按键。</source>
        <translation>Two keys: the later press releases the other, one at a time.</translation>
    </message>
    <message>
        <source>宏指令（MACRO）</source>
        <translation>Macro (MACRO)</translation>
    </message>
    <message>
        <source>给按键设置一串指令，已发送多个按键。</source>
        <translation>A sequence of commands that sends several keys.</translation>
    </message>
</context>
<context>
    <name>AdvancedKeySetPageWgt</name>
    <message>
        <source>高级键</source>
        <translation>Advanced Keys</translation>
    </message>
    <message>
        <source>选择任意按键来绑定高级键，高级键设置个数不限制，但宏按键总数量限制16个。注意：绑定高级键后原本主层与Fn层的键值都将失效。</source>
        <translation>Choose any key to bind an advanced key. There is no limit on advanced keys, but at most 16 macro keys. Note: once a key has an advanced binding, its values on the main layer and the Fn layers no longer apply.</translation>
    </message>
    <message>
        <source>按键测试</source>
        <translation>Key Test</translation>
    </message>
    <message>
        <source>当前绑定值</source>
        <translation>Current Bindings</translation>
    </message>
    <message>
        <source>绑定宏数量 </source>
        <translation>Macros bound </translation>
    </message>
    <message>
        <source>按键 %1 已绑定高级键，请先删除它的绑定。</source>
        <translation>Key %1 already has an advanced binding. Delete that binding first.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>宏高级键最多绑定16个</source>
        <translation>At most 16 keys can be bound to macros.</translation>
    </message>
    <message>
        <source>键盘最多保存4个宏，请先删除一个宏按键的绑定。</source>
        <translation>The keyboard holds at most 4 macros. Delete the binding of a macro key first.</translation>
    </message>
</context>
<context>
    <name>ChangeFeedback</name>
    <message>
        <source>灯光设置</source>
        <translation>lighting settings</translation>
    </message>
    <message>
        <source>行程与死区设置</source>
        <translation>travel and dead-zone settings</translation>
    </message>
    <message>
        <source>按键模式</source>
        <translation>key modes</translation>
    </message>
    <message>
        <source>行程精度</source>
        <translation>travel precision</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>键盘拒绝了该设置，已恢复为键盘的值。</source>
        <translation>The keyboard refused the setting; the keyboard&apos;s value is shown again.</translation>
    </message>
    <message>
        <source>键盘没有应答，设置可能未生效。</source>
        <translation>The keyboard did not answer; the setting may not have been applied.</translation>
    </message>
    <message>
        <source>设置未能发送到键盘。</source>
        <translation>The setting could not be sent to the keyboard.</translation>
    </message>
    <message>
        <source>无法读取键盘的%1，设置未发送。</source>
        <translation>Could not read the keyboard&apos;s %1; nothing was sent.</translation>
    </message>
</context>
<context>
    <name>ColorChooseWgt</name>
    <message>
        <source>预设%1</source>
        <translation>Preset %1</translation>
    </message>
    <message>
        <source>重置当前预设</source>
        <translation>Reset Preset</translation>
    </message>
    <message>
        <source>重置所有预设</source>
        <translation>Reset All Presets</translation>
    </message>
    <message>
        <source>颜色预设保存失败</source>
        <translation>The color preset could not be saved</translation>
    </message>
</context>
<context>
    <name>ColorConfigWgt</name>
    <message>
        <source>随波逐流</source>
        <translation>Drift</translation>
    </message>
    <message>
        <source>逐影随波</source>
        <translation>Shadow Wave</translation>
    </message>
    <message>
        <source>川流不息</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>旋转风暴</source>
        <translation>Storm</translation>
    </message>
    <message>
        <source>幸运彩虹</source>
        <translation>Lucky Rainbow</translation>
    </message>
    <message>
        <source>闪耀彩虹</source>
        <translation>Shining Rainbow</translation>
    </message>
    <message>
        <source>熠熠生辉</source>
        <translation>Sparkle</translation>
    </message>
    <message>
        <source>移动窗格</source>
        <translation>Moving Panes</translation>
    </message>
    <message>
        <source>虹之呼吸</source>
        <translation>Breathing</translation>
    </message>
    <message>
        <source>波形变换</source>
        <translation>Wave Shift</translation>
    </message>
    <message>
        <source>魔力橡皮</source>
        <translation>Magic Eraser</translation>
    </message>
    <message>
        <source>行云流水</source>
        <translation>Flow</translation>
    </message>
    <message>
        <source>正弦波形</source>
        <translation>Sine Wave</translation>
    </message>
    <message>
        <source>百花争艳</source>
        <translation>Blossom</translation>
    </message>
    <message>
        <source>交错缤纷</source>
        <translation>Crossing</translation>
    </message>
    <message>
        <source>活力气泡</source>
        <translation>Bubbles</translation>
    </message>
    <message>
        <source>细雨纷飞</source>
        <translation>Drizzle</translation>
    </message>
    <message>
        <source>满天繁星</source>
        <translation>Starry Sky</translation>
    </message>
    <message>
        <source>踏雪无痕</source>
        <translation>Snow Steps</translation>
    </message>
    <message>
        <source>活力弹球</source>
        <translation>Bouncing Ball</translation>
    </message>
    <message>
        <source>颜色1</source>
        <translation>Color 1</translation>
    </message>
    <message>
        <source>颜色2</source>
        <translation>Color 2</translation>
    </message>
    <message>
        <source>颜色3</source>
        <translation>Color 3</translation>
    </message>
    <message>
        <source>颜色4</source>
        <translation>Color 4</translation>
    </message>
    <message>
        <source>颜色5</source>
        <translation>Color 5</translation>
    </message>
    <message>
        <source>颜色6</source>
        <translation>Color 6</translation>
    </message>
    <message>
        <source>颜色7</source>
        <translation>Color 7</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Multicolor</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>静态</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>动态</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>睡眠</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>RGB灯光效果</source>
        <translation>RGB Lighting Effects</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>超光速提示</source>
        <translation>Super Response</translation>
    </message>
    <message>
        <source>当前处于超光速模式，RGB灯效被禁用，是否退出超光速模式？</source>
        <translation>Super response mode is on, so RGB lighting is disabled. Leave super response mode?</translation>
    </message>
    <message>
        <source>从不</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>未能从键盘读取灯光设置，暂不可修改</source>
        <translation>Not read from the keyboard yet; cannot be changed</translation>
    </message>
</context>
<context>
    <name>DKSSetWindow</name>
    <message>
        <source>按键起点</source>
        <translation>Key starts moving</translation>
    </message>
    <message>
        <source>按键触底</source>
        <translation>Key bottoms out</translation>
    </message>
    <message>
        <source>按键触底时松开</source>
        <translation>Key released from the bottom</translation>
    </message>
    <message>
        <source>完全松开按键</source>
        <translation>Key fully released</translation>
    </message>
    <message>
        <source>动态键程（DKS）</source>
        <translation>Dynamic keystroke (DKS)</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>正在读取数据...</source>
        <translation>Reading data...</translation>
    </message>
    <message>
        <source>无法打开键盘。</source>
        <translation>The keyboard could not be opened.</translation>
    </message>
    <message>
        <source>请升级固件</source>
        <translation>Please update the firmware</translation>
    </message>
    <message>
        <source>Boot模式</source>
        <translation>Boot mode</translation>
    </message>
    <message>
        <source>键盘App程序不存在，请升级固件？</source>
        <translation>The keyboard has no application firmware. Update the firmware?</translation>
    </message>
    <message>
        <source>读取键盘数据失败，请重新插拔键盘。</source>
        <translation>Reading the keyboard failed. Please unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>板子ID:%1</source>
        <translation>Board ID:%1</translation>
    </message>
    <message>
        <source>序列号:%1</source>
        <translation>Serial number:%1</translation>
    </message>
    <message>
        <source>版本号:%1</source>
        <translation>Version:%1</translation>
    </message>
    <message>
        <source>键盘设备已被移除!</source>
        <translation>The keyboard was removed!</translation>
    </message>
    <message>
        <source>键盘没有应答，请重新插拔键盘。</source>
        <translation>The keyboard does not answer. Please unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>键盘未连接，设置未发送。</source>
        <translation>No keyboard is connected; the change was not sent.</translation>
    </message>
    <message>
        <source>无法发送到键盘。</source>
        <translation>Could not send to the keyboard.</translation>
    </message>
    <message>
        <source>键盘没有应答。</source>
        <translation>The keyboard did not answer.</translation>
    </message>
    <message>
        <source>读取不完整</source>
        <translation>Read incomplete</translation>
    </message>
    <message>
        <source>键盘没有应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>键盘拒绝了该操作。</source>
        <translation>The keyboard refused the request.</translation>
    </message>
</context>
<context>
    <name>ENDSetWindow</name>
    <message>
        <source>释放触发（END）</source>
        <translation>Release trigger (END)</translation>
    </message>
    <message>
        <source>单击按键可在松开时发送另一个按键。按住按键则为正常触发行为。拖放按键到您想要的键位上即可绑定切换开关键。</source>
        <translation>A tap sends another key when the key is released. Holding the key acts as a normal press. Drag a key onto the slot to bind it.</translation>
    </message>
</context>
<context>
    <name>FileListWgt</name>
    <message>
        <source>配置列表已满（最多99个），其余配置未显示在列表中</source>
        <translation>The profile list is full (99 at most): the other profiles are not listed</translation>
    </message>
    <message>
        <source>配置列表已满（最多99个），该配置已保存，但未显示在列表中</source>
        <translation>The profile list is full (99 at most): the profile was saved but is not listed</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>配置名称无效：名称不能为空，不能以点开头，也不能含有 / \ : * ? &quot; &lt; &gt; | 等字符</source>
        <translation>Invalid profile name: it must not be empty, start with a dot or contain / \ : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>已有同名的配置，请换一个名称</source>
        <translation>A profile of that name exists; please choose another name</translation>
    </message>
    <message>
        <source>该配置已不存在</source>
        <translation>This profile no longer exists</translation>
    </message>
    <message>
        <source>配置文件写入失败</source>
        <translation>The profile file could not be written</translation>
    </message>
    <message>
        <source>选择要保存的文件</source>
        <translation>Choose a file to save</translation>
    </message>
    <message>
        <source>配置导出失败</source>
        <translation>The profile could not be exported</translation>
    </message>
    <message>
        <source>配置文件无法删除</source>
        <translation>The profile file could not be deleted</translation>
    </message>
</context>
<context>
    <name>FirmwareOutcome</name>
    <message>
        <source>Please check keyboard is work!</source>
        <translation>Please check that the keyboard works!</translation>
    </message>
    <message>
        <source>Keyboard data erasure exception!</source>
        <translation>Keyboard data erasure exception!</translation>
    </message>
    <message>
        <source>Firmware data writing, please wait for completion!</source>
        <translation>The keyboard refused the firmware write, please try again!</translation>
    </message>
    <message>
        <source>No new device is found!</source>
        <translation>No keyboard was found!</translation>
    </message>
    <message>
        <source>Don&apos;t Have Device!</source>
        <translation>The keyboard could not be opened!</translation>
    </message>
    <message>
        <source>The firmware image is empty or too large!</source>
        <translation>The firmware image is empty or too large!</translation>
    </message>
    <message>
        <source>Firmware verification failed!</source>
        <translation>Firmware verification failed!</translation>
    </message>
    <message>
        <source>Firmware update could not be finished!</source>
        <translation>Firmware update could not be finished!</translation>
    </message>
    <message>
        <source>Firmware update was cancelled!</source>
        <translation>Firmware update was cancelled!</translation>
    </message>
    <message>
        <source>The keyboard is busy, please try again later!</source>
        <translation>The keyboard is busy, please try again later!</translation>
    </message>
    <message>
        <source>The bootloader key settings are invalid!</source>
        <translation>The bootloader key settings are invalid!</translation>
    </message>
    <message>
        <source>Firmware data writing failed!</source>
        <translation>Firmware data writing failed!</translation>
    </message>
</context>
<context>
    <name>GetKeyboardDataProgress</name>
    <message>
        <source>键盘数据读取中</source>
        <translation>Reading keyboard data</translation>
    </message>
</context>
<context>
    <name>HoldTimeRow</name>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>IAPFirmwareWindow</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>语    言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>回报率设置</source>
        <translation>Polling Rate</translation>
    </message>
    <message>
        <source>驱动版本</source>
        <translation>Driver Version</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware Version</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>本地升级</source>
        <translation>From file</translation>
    </message>
    <message>
        <source>选择...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>本地更新</source>
        <translation>Update from File</translation>
    </message>
    <message>
        <source>在线升级</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>在线更新</source>
        <translation>Update Online</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory Reset</translation>
    </message>
    <message>
        <source>★最新版本：V</source>
        <translation>★Latest version: V</translation>
    </message>
    <message>
        <source>版本日志：</source>
        <translation>Release notes:</translation>
    </message>
    <message>
        <source>固件不存在，请先升级固件</source>
        <translation>No firmware on the keyboard, please upgrade the firmware first</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>Already up to date</translation>
    </message>
    <message>
        <source>检查固件更新失败。</source>
        <translation>Checking for new firmware failed.</translation>
    </message>
    <message>
        <source>选择要打开的文件</source>
        <translation>Choose the file to open</translation>
    </message>
    <message>
        <source>数据文件(*.bin)</source>
        <translation>Data files(*.bin)</translation>
    </message>
    <message>
        <source>请选择 .bin 格式的固件文件。</source>
        <translation>Please choose a firmware file ending in .bin.</translation>
    </message>
    <message>
        <source>无法读取固件文件。</source>
        <translation>The firmware file cannot be read.</translation>
    </message>
    <message>
        <source>正在更新</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>服务器提供的固件文件名无效。</source>
        <translation>The server gave an invalid firmware file name.</translation>
    </message>
    <message>
        <source>固件下载失败，请重试。</source>
        <translation>Firmware download failed, please try again.</translation>
    </message>
    <message>
        <source>正在更新：V</source>
        <translation>Updating: V</translation>
    </message>
    <message>
        <source>固件校验失败，请重试。</source>
        <translation>The firmware did not pass its check, please try again.</translation>
    </message>
    <message>
        <source>更新完成</source>
        <translation>Update complete</translation>
    </message>
    <message>
        <source>设备断开，升级失败，请重试。</source>
        <translation>Device disconnected, upgrade failed, please try again.</translation>
    </message>
    <message>
        <source>是否将键盘恢复出厂设置？</source>
        <translation>Reset the keyboard to its factory settings?</translation>
    </message>
    <message>
        <source>无法启动更新程序。</source>
        <translation>The Update program could not be started.</translation>
    </message>
    <message>
        <source>未设置更新服务器。</source>
        <translation>No update server is set.</translation>
    </message>
</context>
<context>
    <name>KeyChooseWgt</name>
    <message>
        <source>基本字符</source>
        <translation>Basic keys</translation>
    </message>
    <message>
        <source>扩展字符</source>
        <translation>Extended keys</translation>
    </message>
    <message>
        <source>灯效控制</source>
        <translation>Lighting control</translation>
    </message>
    <message>
        <source>键盘控制</source>
        <translation>Keyboard control</translation>
    </message>
    <message>
        <source>PS:Win、Mac、Reset、ADJ为长按触发按键</source>
        <translation>PS: WIN, MAC, RESET and ADJ act when held down</translation>
    </message>
</context>
<context>
    <name>KeyConfigWgt</name>
    <message>
        <source>灯光设置</source>
        <translation>Lighting</translation>
    </message>
    <message>
        <source>快速触发</source>
        <translation>Rapid Trigger</translation>
    </message>
    <message>
        <source>自定义键</source>
        <translation>Custom Keys</translation>
    </message>
    <message>
        <source>高级键</source>
        <translation>Advanced Keys</translation>
    </message>
    <message>
        <source>性能设置</source>
        <translation>Performance</translation>
    </message>
</context>
<context>
    <name>KeyboardBaseWgt</name>
    <message>
        <source>键盘在这个按键上已没有它自己的宏</source>
        <translation>the keyboard no longer holds its own macro on this key</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>高级键最多绑定100个</source>
        <translation>At most 100 advanced keys can be bound.</translation>
    </message>
    <message>
        <source>正在下发按键模式数据，请稍等...</source>
        <translation>Sending key assignments...</translation>
    </message>
    <message>
        <source>正在下发高级键数据，请稍等...</source>
        <translation>Sending advanced keys...</translation>
    </message>
    <message>
        <source>%1：键盘最多保存%2个宏</source>
        <translation>%1: the keyboard holds %2 macros at most</translation>
    </message>
    <message>
        <source>配置下发完成！</source>
        <translation>Profile sent!</translation>
    </message>
    <message>
        <source>数据解析异常!</source>
        <translation>The data could not be read!</translation>
    </message>
    <message>
        <source>宏名称“%1”不是有效的文件名</source>
        <translation>The macro name &quot;%1&quot; is not a valid file name</translation>
    </message>
    <message>
        <source>宏“%1”：</source>
        <translation>Macro &quot;%1&quot;: </translation>
    </message>
    <message>
        <source>宏“%1”没有可下发的步骤</source>
        <translation>Macro &quot;%1&quot; has no step that can be sent</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>以下高级键未下发，配置的其余部分已下发：</source>
        <translation>These advanced keys were not sent; the rest of the profile was:</translation>
    </message>
</context>
<context>
    <name>KeyboardBtn</name>
    <message>
        <source>Fn%1 层不能放置 %2 键，按键未更改。</source>
        <translation>Layer Fn%1 cannot hold the %2 key; the key is unchanged.</translation>
    </message>
    <message>
        <source>开始绑定</source>
        <translation>Start binding</translation>
    </message>
</context>
<context>
    <name>MPTSetWindow</name>
    <message>
        <source>多点触发（MPT）</source>
        <translation>Multi-point trigger (MPT)</translation>
    </message>
    <message>
        <source>单击按键可在三个不用的深度触发三个不同的按键。</source>
        <translation>The key sends three different keys at three different depths.</translation>
    </message>
</context>
<context>
    <name>MTSetWindow</name>
    <message>
        <source>按住/单击（MT）</source>
        <translation>Hold / tap (MT)</translation>
    </message>
    <message>
        <source>单个按键实现2种功能:按住按键为一种，单击按键为另一种。</source>
        <translation>Two functions on one key: one when held, one when tapped.</translation>
    </message>
    <message>
        <source>按住</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>单击</source>
        <translation>Tap</translation>
    </message>
</context>
<context>
    <name>MacroManageWindow</name>
    <message>
        <source>以下配置文件未能写入新的宏名称：</source>
        <translation>These profiles could not be given the new macro name:</translation>
    </message>
    <message>
        <source>确定删除宏“%1”吗？</source>
        <translation>Delete the macro “%1”?</translation>
    </message>
    <message>
        <source>以下配置使用这个宏，删除后应用它们时这个按键将没有宏：</source>
        <translation>These profiles use this macro; once it is deleted, applying them leaves its key without a macro:</translation>
    </message>
    <message>
        <source>删除宏</source>
        <translation>Delete macro</translation>
    </message>
    <message>
        <source>宏管理</source>
        <translation>Macro Manager</translation>
    </message>
    <message>
        <source>宏列表</source>
        <translation>Macros</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>记录延时</source>
        <translation>Recorded delay</translation>
    </message>
    <message>
        <source>设置延时</source>
        <translation>Fixed delay</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>保存录制</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>宏记录</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>数据解析异常!</source>
        <translation>The data could not be read!</translation>
    </message>
    <message>
        <source>文件名无效</source>
        <translation>not a valid file name</translation>
    </message>
    <message>
        <source>以下宏文件无法读取，已跳过：</source>
        <translation>These macro files could not be read and were skipped:</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>请先录制宏信息！</source>
        <translation>Please record a macro first!</translation>
    </message>
    <message>
        <source>每个宏最大支持64个操作</source>
        <translation>A macro can hold at most 64 actions</translation>
    </message>
    <message>
        <source>宏文件删除失败！</source>
        <translation>The macro file could not be deleted!</translation>
    </message>
    <message>
        <source>宏名称无效：不能为空，不能以点开头，不能包含 / \ : * ? &quot; &lt; &gt; | 或控制字符。</source>
        <translation>Not a valid macro name: it must not be empty, start with a dot, or contain / \ : * ? &quot; &lt; &gt; | or control characters.</translation>
    </message>
    <message>
        <source>宏名称已存在！</source>
        <translation>A macro of this name already exists!</translation>
    </message>
    <message>
        <source>宏文件重命名失败！</source>
        <translation>The macro file could not be renamed!</translation>
    </message>
    <message>
        <source>选择要打开的文件</source>
        <translation>Choose a file to open</translation>
    </message>
    <message>
        <source>数据文件(*.csv)</source>
        <translation>Data files (*.csv)</translation>
    </message>
    <message>
        <source>以下按键无法识别，已跳过：</source>
        <translation>These keys are not known and were skipped:</translation>
    </message>
    <message>
        <source>选择要保存的文件</source>
        <translation>Choose a file to save</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>MacroSetWindow</name>
    <message>
        <source>键盘内的宏 %1</source>
        <translation>Macro in keyboard %1</translation>
    </message>
    <message>
        <source>宏指令（MACRO）</source>
        <translation>Macro (MACRO)</translation>
    </message>
    <message>
        <source>给按键设置一串指令，已发送多个按键。</source>
        <translation>A sequence of commands that sends several keys.</translation>
    </message>
    <message>
        <source>请在宏列表中选择一个宏。</source>
        <translation>Choose a macro from the macro list.</translation>
    </message>
    <message>
        <source>这个宏没有任何操作，请先录制。</source>
        <translation>This macro has no actions; record some first.</translation>
    </message>
    <message>
        <source>每个宏最大支持64个操作</source>
        <translation>A macro can hold at most 64 actions</translation>
    </message>
</context>
<context>
    <name>MacroTableWgt</name>
    <message>
        <source>宏列表</source>
        <translation>Macros</translation>
    </message>
    <message>
        <source>宏管理</source>
        <translation>Macro Manager</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>未知的键盘型号（%1），无法显示键盘图。</source>
        <translation>Unknown keyboard model (%1): no picture to show.</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>保存配置文件</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>导入外部配置文件</source>
        <translation>Import a profile file</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>配置文件列表</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>灯光设置</source>
        <translation>Lighting</translation>
    </message>
    <message>
        <source>性能设置</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>自定义键</source>
        <translation>Custom Keys</translation>
    </message>
    <message>
        <source>高级键</source>
        <translation>Advanced Keys</translation>
    </message>
    <message>
        <source>Fn0</source>
        <translation>Fn0</translation>
    </message>
    <message>
        <source>Fn1</source>
        <translation>Fn1</translation>
    </message>
    <message>
        <source>Fn2</source>
        <translation>Fn2</translation>
    </message>
    <message>
        <source>Fn3</source>
        <translation>Fn3</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>正在初始化设备配置中，请稍后在操作...</source>
        <translation>The keyboard is still being read. Please try again in a moment...</translation>
    </message>
    <message>
        <source>键盘未连接，无法应用配置。</source>
        <translation>No keyboard is connected; the profile cannot be applied.</translation>
    </message>
    <message>
        <source>应用配置</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>是否应用该配置到键盘？</source>
        <translation>Apply this profile to the keyboard?</translation>
    </message>
    <message>
        <source>开始下发配置，请稍等...</source>
        <translation>Sending the profile...</translation>
    </message>
    <message>
        <source>配置名称无效：名称不能为空，不能以点开头，也不能含有 / \ : * ? &quot; &lt; &gt; | 等字符</source>
        <translation>Invalid profile name: it must not be empty, start with a dot or contain / \ : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>覆盖已有配置</source>
        <translation>Overwrite profile</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>The profile </translation>
    </message>
    <message>
        <source>已存在，是否覆盖该配置？</source>
        <translation> exists already. Overwrite it?</translation>
    </message>
    <message>
        <source>当前没有可保存的配置。</source>
        <translation>There is no profile to save yet.</translation>
    </message>
    <message>
        <source>配置保存失败。</source>
        <translation>The profile could not be saved.</translation>
    </message>
    <message>
        <source>选择键盘配置文件</source>
        <translation>Choose a keyboard profile file</translation>
    </message>
    <message>
        <source>请选择扩展名为 .kb 的配置文件。</source>
        <translation>Please choose a profile file ending in .kb.</translation>
    </message>
    <message>
        <source>无法导入该配置文件。</source>
        <translation>This profile file cannot be imported.</translation>
    </message>
    <message>
        <source>是否从Mac模式切换到Win模式？</source>
        <translation>Switch from Mac mode to Win mode?</translation>
    </message>
    <message>
        <source>是否从Win模式切换到Mac模式？</source>
        <translation>Switch from Win mode to Mac mode?</translation>
    </message>
    <message>
        <source>切换模式</source>
        <translation>Switch mode</translation>
    </message>
</context>
<context>
    <name>PerformancePageWgt</name>
    <message>
        <source>行程设置</source>
        <translation>Travel</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>键盘校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>设置全局触发行程</source>
        <translation>Global actuation travel</translation>
    </message>
    <message>
        <source>设置单键触发行程</source>
        <translation>Per-key actuation travel</translation>
    </message>
    <message>
        <source>快速触发(选中键位生效)</source>
        <translation>Rapid trigger (selected keys)</translation>
    </message>
    <message>
        <source>重置触发值</source>
        <translation>Re-trigger distance</translation>
    </message>
    <message>
        <source>按键抬起值</source>
        <translation>Release distance</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>取消全选</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>超级响应模式</source>
        <translation>Super response mode</translation>
    </message>
    <message>
        <source>超级响应模式会尽可能提升键盘的响应速度，为您带来极致的输入体验。但开启超级响应模式后，触发精度会略微下降。</source>
        <translation>Super response mode makes the keyboard respond as fast as it can, for the best input experience. With super response mode on, trigger precision drops slightly.</translation>
    </message>
    <message>
        <source>部分轴体的总行程会有±0.2mm的公差，设置0死区可能会存在误触发或断触现象。开启触发/触底优化后，会限制死区&gt;=0.2mm，避免误触和底部断触。</source>
        <translation>The total travel of some switches has a tolerance of ±0.2 mm, so a dead zone of 0 may cause false triggers or dropped presses. With trigger or bottom-out optimisation on, the dead zone stays at 0.2 mm or more, against false triggers and dropped presses at the bottom.</translation>
    </message>
    <message>
        <source>死区设置</source>
        <translation>Dead zones</translation>
    </message>
    <message>
        <source>触发优化</source>
        <translation>Trigger optimisation</translation>
    </message>
    <message>
        <source>触底优化</source>
        <translation>Bottom-out optimisation</translation>
    </message>
    <message>
        <source>按下（触发）</source>
        <translation>Press</translation>
    </message>
    <message>
        <source>抬起（重置）</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>保存校准</source>
        <translation>Save calibration</translation>
    </message>
    <message>
        <source>开始校准</source>
        <translation>Start calibration</translation>
    </message>
    <message>
        <source>校准时请完全按下按键并保持1到2秒，同时上下左右轻微晃动按键。注意：快速的按下并抬起按键会导致校准结果不准确。</source>
        <translation>Press each key fully down and hold it for 1 to 2 s, rocking it gently. Quick presses make the calibration inaccurate.</translation>
    </message>
    <message>
        <source>实时行程</source>
        <translation>Live travel</translation>
    </message>
    <message>
        <source>全局行程已设置为%1mm</source>
        <translation>Global travel set to %1 mm</translation>
    </message>
    <message>
        <source>未能从键盘读取，暂不可修改</source>
        <translation>Not read from the keyboard yet; cannot be changed</translation>
    </message>
</context>
<context>
    <name>PopWindow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>该配置没有可下发的内容。</source>
        <translation>Nothing to send in this profile.</translation>
    </message>
    <message>
        <source>正在下发RGB和性能参数，请稍等...</source>
        <translation>Sending lighting and performance...</translation>
    </message>
    <message>
        <source>正在下发按键模式数据，请稍等...</source>
        <translation>Sending key assignments...</translation>
    </message>
    <message>
        <source>正在下发自定义按键数据，请稍等...</source>
        <translation>Sending custom keys...</translation>
    </message>
    <message>
        <source>正在下发高级键参数，请稍等...</source>
        <translation>Sending advanced-key settings...</translation>
    </message>
</context>
<context>
    <name>RSSetWindow</name>
    <message>
        <source>Rapid Switch（RS）</source>
        <translation>Rapid Switch (RS)</translation>
    </message>
    <message>
        <source>绑定两个按键，同时监测按压程度，按压更深的按键被触发。当两个按键触底时，同时触发。</source>
        <translation>Binds two keys and watches how far each is pressed: the deeper one fires. When both bottom out, both fire.</translation>
    </message>
</context>
<context>
    <name>SOCDSetWindow</name>
    <message>
        <source>SOCD（SOCD）</source>
        <translation>SOCD (SOCD)</translation>
    </message>
    <message>
        <source>绑定两个按键，后按下的按键会强制释放前一个按键，同一时刻只会触发一个按键。</source>
        <translation>Two keys: the later press releases the other, one at a time.</translation>
    </message>
</context>
<context>
    <name>SendDataProgress</name>
    <message>
        <source>配置下发超时，请稍后重试！</source>
        <translation>Sending the profile timed out. Please try again later!</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>应用程序已运行！</source>
        <translation>Tandry is already running.</translation>
    </message>
</context>
<context>
    <name>StaticColorBtn</name>
    <message>
        <source>选择颜色</source>
        <translation>Select Color</translation>
    </message>
</context>
<context>
    <name>SwitchKeySetWindow</name>
    <message>
        <source>请拖放一个按键作为配对按键。</source>
        <translation>Drag a key onto the slot as the partner key.</translation>
    </message>
    <message>
        <source>配对按键不能是按键本身，请拖放另一个按键。</source>
        <translation>The partner cannot be the key itself; drag another key onto the slot.</translation>
    </message>
</context>
<context>
    <name>TGLSetWindow</name>
    <message>
        <source>切换开关（TGL）</source>
        <translation>Toggle (TGL)</translation>
    </message>
    <message>
        <source>单击按键可切换开启或关闭持续触发。按住按键则为正常触发行为。拖放按键到您想要的键位上即可绑定切换开关键。</source>
        <translation>A tap switches continuous triggering on or off. Holding the key acts as a normal press. Drag a key onto the slot to bind the toggle.</translation>
    </message>
</context>
<context>
    <name>TouchDisModifyWindow</name>
    <message>
        <source>设置DKS动作的触发点</source>
        <translation>Trigger point of the DKS actions</translation>
    </message>
</context>
<context>
    <name>inputWindow</name>
    <message>
        <source>保存配置</source>
        <translation>Save Profile</translation>
    </message>
    <message>
        <source>请输入配置名称：</source>
        <translation>Profile name:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>

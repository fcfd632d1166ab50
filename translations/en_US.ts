<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
    <name>GetKeyboardDataProgress</name>
    <message>
        <source>键盘数据读取中</source>
        <translation>Reading keyboard data</translation>
    </message>
</context>
<context>
    <name>KeyboardBaseWgt</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>高级键最多绑定100个</source>
        <translation>At most 100 advanced keys can be bound.</translation>
    </message>
</context>
<context>
    <name>KeyboardBtn</name>
    <message>
        <source>开始绑定</source>
        <translation>Start binding</translation>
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
    <name>SendDataProgress</name>
    <message>
        <source>配置下发超时，请稍后重试！</source>
        <translation>Sending the profile timed out. Please try again later!</translation>
    </message>
</context>
</TS>

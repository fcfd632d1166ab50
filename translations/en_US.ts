<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GetKeyboardDataProgress</name>
    <message>
        <source>键盘数据读取中</source>
        <translation>Reading keyboard data</translation>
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
